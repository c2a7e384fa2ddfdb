#pragma once
// Named values with bounds and change events, and the groups that gather them.
//
// An ofParameter<T> is a handle on a shared value record (name, value, min, max, change event,
// serialisable flag, parent groups). Copying a parameter or taking newReference() shares the
// record: setting either handle sets the one value and fires the one event.
//
// Setting stores the value, fires the change event with a reference to the stored value, then
// tells the groups that contain the parameter. While a parameter delivers its own change
// event, setting it again stores the value and fires nothing, so listeners that write back
// into the parameter they listen to (links between parameters, corrections of an edit) end.
// There is no old-value test and no clamping: every set fires, bounds are only carried.

#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "ofEvent.h"
#include "ofLog.h"
#include "ofUtils.h"

class ofParameterGroup;
namespace of::priv {
struct GroupValue;
}

class ofAbstractParameter {
public:
    virtual ~ofAbstractParameter() = default;

    virtual std::string getName() const = 0;
    virtual void setName(const std::string& name) = 0;
    // The text form of the value ("" and an error for types without one).
    virtual std::string toString() const = 0;
    virtual void fromString(const std::string& text) = 0;
    // The run-time name of the concrete parameter class, e.g. that of ofParameter<int>.
    virtual std::string type() const { return typeid(*this).name(); }
    virtual bool isSerializable() const = 0;
    virtual void setSerializable(bool serializable) = 0;
    // A new handle on the same value record.
    virtual std::shared_ptr<ofAbstractParameter> newReference() const = 0;
    // Whether both handles share one value record.
    bool isReferenceTo(const ofAbstractParameter& other) const {
        return getInternalObject() == other.getInternalObject();
    }

    template <class P>
    P& cast() {
        return dynamic_cast<P&>(*this);
    }
    template <class P>
    const P& cast() const {
        return dynamic_cast<const P&>(*this);
    }
    ofParameterGroup& castGroup();
    const ofParameterGroup& castGroup() const;

protected:
    friend class ofParameterGroup;
    virtual void addParent(const std::shared_ptr<of::priv::GroupValue>& parent) = 0;
    virtual const void* getInternalObject() const = 0;
};

namespace of::priv {

// Tells every parent group, and their parents, that a member changed.
void notifyParents(std::vector<std::weak_ptr<GroupValue>>& parents, ofAbstractParameter& changed);

template <class T, class = void>
struct IsStreamable : std::false_type {};
template <class T>
struct IsStreamable<T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>()),
                                   decltype(std::declval<std::istream&>() >> std::declval<T&>())>>
    : std::true_type {};

// Default bounds: the whole range for numbers, the default value for everything else.
template <class T>
T defaultMin() {
    if constexpr (std::is_same_v<T, bool>)
        return false;
    else if constexpr (std::is_arithmetic_v<T>)
        return std::numeric_limits<T>::lowest();
    else
        return T();
}
template <class T>
T defaultMax() {
    if constexpr (std::is_same_v<T, bool>)
        return true;
    else if constexpr (std::is_arithmetic_v<T>)
        return std::numeric_limits<T>::max();
    else
        return T();
}

} // namespace of::priv

template <typename T>
class ofParameter : public ofAbstractParameter {
public:
    ofParameter() : obj(std::make_shared<Value>()) {}
    ofParameter(const T& value) : ofParameter() { obj->value = value; }
    ofParameter(const std::string& name, const T& value) : ofParameter() {
        obj->name = name;
        obj->value = value;
    }
    ofParameter(const std::string& name, const T& value, const T& min, const T& max) : ofParameter(name, value) {
        obj->min = min;
        obj->max = max;
    }
    // Copies share the value record.
    ofParameter(const ofParameter&) = default;
    ofParameter& operator=(const ofParameter&) = default;

    const T& get() const { return obj->value; }
    const T* operator->() const { return &obj->value; }
    operator const T&() const { return obj->value; }

    ofParameter& operator=(const T& value) { return set(value); }
    ofParameter& set(const T& value) {
        setValue(value);
        return *this;
    }
    ofParameter& set(const std::string& name, const T& value) {
        setName(name);
        return set(value);
    }
    ofParameter& set(const std::string& name, const T& value, const T& min, const T& max) {
        setName(name);
        obj->min = min;
        obj->max = max;
        return set(value);
    }

    void setMin(const T& min) { obj->min = min; }
    void setMax(const T& max) { obj->max = max; }
    const T& getMin() const { return obj->min; }
    const T& getMax() const { return obj->max; }

    std::string getName() const override { return obj->name; }
    void setName(const std::string& name) override { obj->name = name; }
    bool isSerializable() const override { return obj->serializable; }
    void setSerializable(bool serializable) override { obj->serializable = serializable; }

    std::string toString() const override {
        if constexpr (of::priv::IsStreamable<T>::value) {
            if (obj->serializable)
                return ofToString(obj->value);
        }
        ofLogError("ofParameter") << "Trying to serialize non-serializable parameter";
        return "";
    }
    void fromString(const std::string& text) override {
        if constexpr (of::priv::IsStreamable<T>::value) {
            if (obj->serializable) {
                set(ofFromString<T>(text));
                return;
            }
        }
        (void)text;
        ofLogError("ofParameter") << "Trying to de-serialize non-serializable parameter";
    }

    std::shared_ptr<ofAbstractParameter> newReference() const override {
        return std::make_shared<ofParameter<T>>(*this);
    }

    ofEvent<T>& changedEvent() { return obj->changedE; }
    template <class Obj, class Method>
    void addListener(Obj* object, Method method, int priority = OF_EVENT_ORDER_AFTER_APP) {
        obj->changedE.add(object, method, priority);
    }
    template <class Obj, class Method>
    void removeListener(Obj* object, Method method, int priority = OF_EVENT_ORDER_AFTER_APP) {
        obj->changedE.remove(object, method, priority);
    }
    size_t getNumListeners() const { return obj->changedE.size(); }

protected:
    void addParent(const std::shared_ptr<of::priv::GroupValue>& parent) override {
        obj->parents.push_back(parent);
    }
    const void* getInternalObject() const override { return obj.get(); }

private:
    struct Value {
        std::string name;
        T value{};
        T min = of::priv::defaultMin<T>();
        T max = of::priv::defaultMax<T>();
        ofEvent<T> changedE;
        bool inNotify = false;
        bool serializable = of::priv::IsStreamable<T>::value;
        std::vector<std::weak_ptr<of::priv::GroupValue>> parents;
    };

    void setValue(const T& value) {
        if (obj->inNotify) {
            obj->value = value;
            return;
        }
        // Keep the record alive for the whole delivery, even if a listener drops the last handle.
        std::shared_ptr<Value> keep = obj;
        struct Delivering {
            Value& v;
            ~Delivering() { v.inNotify = false; }
        } delivering{*keep};
        keep->inNotify = true;
        keep->value = value;
        keep->changedE.notify(this, keep->value);
        of::priv::notifyParents(keep->parents, *this);
    }

    std::shared_ptr<Value> obj;
};

template <class T, class Obj, class Method>
void ofAddListener(ofParameter<T>& parameter, Obj* object, Method method,
                   int priority = OF_EVENT_ORDER_AFTER_APP) {
    parameter.addListener(object, method, priority);
}

template <class T, class Obj, class Method>
void ofRemoveListener(ofParameter<T>& parameter, Obj* object, Method method,
                      int priority = OF_EVENT_ORDER_AFTER_APP) {
    parameter.removeListener(object, method, priority);
}

#include "ofParameterGroup.h"
