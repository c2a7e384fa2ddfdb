#pragma once
// Synchronous events with ordered, identified listeners.
//
//   ofEvent<int> changed;
//   ofAddListener(changed, this, &Owner::onChanged, OF_EVENT_ORDER_AFTER_APP);
//   ofNotifyEvent(changed, value, sender);
//
// Listeners run in ascending priority, in the order they were added within one priority.
// A listener is identified by (object, member function, priority): adding first removes an
// identical registration, so one event never holds the same listener twice, and removing
// takes away exactly that registration. A listener may take (T&) or (const void* sender, T&)
// and may return bool; returning true stops the notification there.
//
// notify copies the listener list under a recursive mutex and calls the listeners without
// holding it, so a listener may add or remove listeners, or notify again, on the same thread.
// A listener removed during a notification is not called later in that notification.

#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

enum ofEventOrder {
    OF_EVENT_ORDER_BEFORE_APP = 0,
    OF_EVENT_ORDER_APP = 100,
    OF_EVENT_ORDER_AFTER_APP = 200,
};

namespace of::priv {

// Who a listener is: the object, the bytes of the member function pointer, the priority.
struct ListenerId {
    const void* object = nullptr;
    std::array<unsigned char, 16> method{};
    int priority = 0;

    template <class Method>
    static ListenerId make(const void* object, Method method, int priority) {
        static_assert(sizeof(Method) <= 16, "member function pointer larger than expected");
        ListenerId id;
        id.object = object;
        std::memcpy(id.method.data(), &method, sizeof(Method));
        id.priority = priority;
        return id;
    }
    bool operator==(const ListenerId&) const = default;
};

template <class Fn>
class BaseEvent {
public:
    BaseEvent() = default;
    // Events are not copied with their owners: a copy starts without listeners.
    BaseEvent(const BaseEvent&) {}
    BaseEvent& operator=(const BaseEvent&) { return *this; }

    size_t size() const {
        std::lock_guard lock(mutex);
        return listeners.size();
    }
    bool empty() const { return size() == 0; }

    void disable() { enabled = false; }
    void enable() { enabled = true; }
    bool isEnabled() const { return enabled; }

protected:
    struct Listener {
        ListenerId id;
        Fn fn;
        std::atomic<bool> alive{true};
    };

    void addListener(const ListenerId& id, Fn fn) {
        std::lock_guard lock(mutex);
        removeListener(id);
        auto listener = std::make_shared<Listener>();
        listener->id = id;
        listener->fn = std::move(fn);
        auto pos = listeners.begin();
        while (pos != listeners.end() && (*pos)->id.priority <= id.priority)
            ++pos;
        listeners.insert(pos, std::move(listener));
    }

    void removeListener(const ListenerId& id) {
        std::lock_guard lock(mutex);
        for (auto it = listeners.begin(); it != listeners.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->alive = false;
                listeners.erase(it);
                return;
            }
        }
    }

    // Calls each live listener with call(fn); stops when one returns true.
    template <class Call>
    bool notifyAll(Call&& call) {
        if (!enabled)
            return false;
        std::vector<std::shared_ptr<Listener>> snapshot;
        {
            std::lock_guard lock(mutex);
            snapshot = listeners;
        }
        for (auto& listener : snapshot)
            if (listener->alive && call(listener->fn))
                return true;
        return false;
    }

private:
    mutable std::recursive_mutex mutex;
    std::vector<std::shared_ptr<Listener>> listeners;
    bool enabled = true;
};

// Wraps a member function of any accepted shape as bool(const void*, Args&...).
template <class Obj, class Method, class... Args>
auto bindMember(Obj* object, Method method) {
    return [object, method](const void* sender, Args&... args) -> bool {
        if constexpr (std::is_invocable_v<Method, Obj*, const void*, Args&...>) {
            using R = std::invoke_result_t<Method, Obj*, const void*, Args&...>;
            if constexpr (std::is_same_v<R, bool>)
                return std::invoke(method, object, sender, args...);
            else
                return std::invoke(method, object, sender, args...), false;
        } else {
            (void)sender;
            using R = std::invoke_result_t<Method, Obj*, Args&...>;
            if constexpr (std::is_same_v<R, bool>)
                return std::invoke(method, object, args...);
            else
                return std::invoke(method, object, args...), false;
        }
    };
}

} // namespace of::priv

template <typename T>
class ofEvent : public of::priv::BaseEvent<std::function<bool(const void*, T&)>> {
public:
    template <class Obj, class Method>
    void add(Obj* object, Method method, int priority = OF_EVENT_ORDER_AFTER_APP) {
        this->addListener(of::priv::ListenerId::make(object, method, priority),
                          of::priv::bindMember<Obj, Method, T>(object, method));
    }
    template <class Obj, class Method>
    void remove(Obj* object, Method method, int priority = OF_EVENT_ORDER_AFTER_APP) {
        this->removeListener(of::priv::ListenerId::make(object, method, priority));
    }
    // Returns true when a listener stopped the notification.
    bool notify(const void* sender, T& value) {
        return this->notifyAll([&](auto& fn) { return fn(sender, value); });
    }
    bool notify(T& value) { return notify(nullptr, value); }
};

template <>
class ofEvent<void> : public of::priv::BaseEvent<std::function<bool(const void*)>> {
public:
    template <class Obj, class Method>
    void add(Obj* object, Method method, int priority = OF_EVENT_ORDER_AFTER_APP) {
        addListener(of::priv::ListenerId::make(object, method, priority),
                    of::priv::bindMember<Obj, Method>(object, method));
    }
    template <class Obj, class Method>
    void remove(Obj* object, Method method, int priority = OF_EVENT_ORDER_AFTER_APP) {
        removeListener(of::priv::ListenerId::make(object, method, priority));
    }
    bool notify(const void* sender = nullptr) {
        return notifyAll([&](auto& fn) { return fn(sender); });
    }
};

template <class T, class Obj, class Method>
void ofAddListener(ofEvent<T>& event, Obj* object, Method method, int priority = OF_EVENT_ORDER_AFTER_APP) {
    event.add(object, method, priority);
}

template <class T, class Obj, class Method>
void ofRemoveListener(ofEvent<T>& event, Obj* object, Method method,
                      int priority = OF_EVENT_ORDER_AFTER_APP) {
    event.remove(object, method, priority);
}

template <class T>
bool ofNotifyEvent(ofEvent<T>& event, T& value, const void* sender = nullptr) {
    return event.notify(sender, value);
}

inline bool ofNotifyEvent(ofEvent<void>& event, const void* sender = nullptr) { return event.notify(sender); }
