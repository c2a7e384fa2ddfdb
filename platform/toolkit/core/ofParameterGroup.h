#pragma once
// An ordered, named collection of parameters. A group holds new references to its members
// (so it keeps their values alive) and is told of each member's change; it then fires its own
// parameterChangedE and tells the groups that contain it. Copies of a group share its record.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ofParameter.h"

namespace of::priv {

struct GroupValue {
    std::string name;
    std::vector<std::shared_ptr<ofAbstractParameter>> parameters;
    ofEvent<ofAbstractParameter> parameterChangedE;
    std::vector<std::weak_ptr<GroupValue>> parents;
    bool serializable = true;
};

} // namespace of::priv

class ofParameterGroup : public ofAbstractParameter {
public:
    using const_iterator = std::vector<std::shared_ptr<ofAbstractParameter>>::const_iterator;

    ofParameterGroup();
    explicit ofParameterGroup(const std::string& name);
    template <class... Params>
    ofParameterGroup(const std::string& name, Params&... params) : ofParameterGroup(name) {
        (add(params), ...);
    }

    // Adds a new reference to the parameter at the end and makes this group its parent.
    void add(ofAbstractParameter& parameter);
    void clear();

    size_t size() const { return obj->parameters.size(); }
    ofAbstractParameter& get(size_t position) const { return *obj->parameters.at(position); }
    ofAbstractParameter& operator[](size_t position) const { return get(position); }
    // The first member of that name; throws std::out_of_range when there is none.
    ofAbstractParameter& get(const std::string& name) const;
    bool contains(const std::string& name) const;
    int getPosition(const std::string& name) const;

    template <class T>
    ofParameter<T>& get(const std::string& name) const {
        return get(name).cast<ofParameter<T>>();
    }
    ofParameterGroup& getGroup(const std::string& name) const { return get(name).castGroup(); }

    const_iterator begin() const { return obj->parameters.begin(); }
    const_iterator end() const { return obj->parameters.end(); }

    std::string getName() const override { return obj->name; }
    void setName(const std::string& name) override { obj->name = name; }
    std::string toString() const override;
    void fromString(const std::string&) override {}
    std::string type() const override { return typeid(ofParameterGroup).name(); }
    bool isSerializable() const override { return obj->serializable; }
    void setSerializable(bool serializable) override { obj->serializable = serializable; }
    std::shared_ptr<ofAbstractParameter> newReference() const override {
        return std::make_shared<ofParameterGroup>(*this);
    }

    ofEvent<ofAbstractParameter>& parameterChangedE() { return obj->parameterChangedE; }

protected:
    void addParent(const std::shared_ptr<of::priv::GroupValue>& parent) override {
        obj->parents.push_back(parent);
    }
    const void* getInternalObject() const override { return obj.get(); }

private:
    std::shared_ptr<of::priv::GroupValue> obj;
};
