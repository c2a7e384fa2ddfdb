#pragma once
// Links that keep several parameters equal: setting any member of a link writes the new value
// into every member, so an operator-facing parameter and the shader uniforms it drives never
// drift apart, whichever side is set.
//
//   ParaSync::link<int>({&filters.smooth, &blurX.halfKernel, &blurY.halfKernel});
//
// A link holds new references to its members and listens to each member's change event at
// priority 200. It relies on the parameters' rule that a parameter set while it delivers its
// own change event stores the value and fires nothing: that is what ends the propagation.
// Values are copied unchanged (no member's bounds are applied) and a link does not make the
// members equal when it is made; the caller sets equal values first. In a link of n members
// the member that was set fires once and each other member fires n - 1 times; the nesting of
// listener calls is n deep.
//
// Every link lives in ParaSync::pool() until the process ends (the members' value records
// with it); when the pool is destroyed at exit, each link, first to last, removes its
// listeners and releases its references. Main thread only, except that the pool's creation
// is safe to race.

#include <memory>
#include <type_traits>
#include <vector>

#include "ofParameter.h"

class ParaSync {
public:
    // The new references of the linked parameters, in the order they were given.
    std::vector<std::shared_ptr<ofAbstractParameter>> parameters;

    // Every link made so far; created on first use, destroyed at process exit.
    static std::vector<std::shared_ptr<ParaSync>>& pool();

    // Makes a link over the parameters and adds it to the pool. T is int or bool.
    template <typename T>
    static void link(const std::vector<ofParameter<T>*>& list);
};

template <typename T>
class ParaSyncT : public ParaSync {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, bool>, "links exist for int and bool");

public:
    explicit ParaSyncT(const std::vector<ofParameter<T>*>& list) {
        for (ofParameter<T>* parameter : list)
            if (parameter)
                parameters.push_back(parameter->newReference());
        for (auto& reference : parameters)
            member(reference).addListener(this, &ParaSyncT::onChange, OF_EVENT_ORDER_AFTER_APP);
    }
    ParaSyncT(const ParaSyncT&) = delete;
    ParaSyncT& operator=(const ParaSyncT&) = delete;

    virtual ~ParaSyncT() {
        for (auto& reference : parameters)
            member(reference).removeListener(this, &ParaSyncT::onChange, OF_EVENT_ORDER_AFTER_APP);
        parameters.clear();
    }

    void onChange(T& value) {
        // A copy: the reference points into the notifying member, and a nested listener of
        // some member may write into it while this loop still runs.
        const T v = value;
        for (auto& reference : parameters)
            member(reference).set(v);
    }

private:
    static ofParameter<T>& member(const std::shared_ptr<ofAbstractParameter>& reference) {
        return static_cast<ofParameter<T>&>(*reference);
    }
};

template <typename T>
void ParaSync::link(const std::vector<ofParameter<T>*>& list) {
    std::shared_ptr<ParaSyncT<T>> sync = std::make_shared<ParaSyncT<T>>(list);
    pool().push_back(std::move(sync));
}
