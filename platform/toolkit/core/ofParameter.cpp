/*
 * Implements group membership, lookup by name, text form and the upward spread of change events.
 * Adding stores a new reference that shares the member's value record, and gives the member a weak
 * link back to this group's record. When a member is set, notifyParents follows those links,
 * firing each live group's parameterChangedE and then that group's own parents.
 */
#include "ofParameter.h"

#include <stdexcept>

ofParameterGroup& ofAbstractParameter::castGroup() { return cast<ofParameterGroup>(); }
const ofParameterGroup& ofAbstractParameter::castGroup() const { return cast<ofParameterGroup>(); }

namespace of::priv {

// Depth-first: a group fires before its own parents, and every level receives the original changed
// member, not the group between them.
void notifyParents(std::vector<std::weak_ptr<GroupValue>>& parents, ofAbstractParameter& changed) {
    // Drop groups that are gone first; a listener below may add parents, so work on a copy.
    std::erase_if(parents, [](const std::weak_ptr<GroupValue>& p) { return p.expired(); });
    std::vector<std::weak_ptr<GroupValue>> current = parents;
    for (auto& weak : current) {
        if (auto group = weak.lock()) {
            group->parameterChangedE.notify(group.get(), changed);
            notifyParents(group->parents, changed);
        }
    }
}

} // namespace of::priv

ofParameterGroup::ofParameterGroup() : obj(std::make_shared<of::priv::GroupValue>()) {}

ofParameterGroup::ofParameterGroup(const std::string& name) : ofParameterGroup() { obj->name = name; }

void ofParameterGroup::add(ofAbstractParameter& parameter) {
    std::shared_ptr<ofAbstractParameter> reference = parameter.newReference();
    reference->addParent(obj);
    obj->parameters.push_back(std::move(reference));
}

void ofParameterGroup::clear() { obj->parameters.clear(); }

ofAbstractParameter& ofParameterGroup::get(const std::string& name) const {
    int position = getPosition(name);
    if (position < 0)
        throw std::out_of_range("ofParameterGroup \"" + obj->name + "\" has no parameter \"" + name + "\"");
    return *obj->parameters[size_t(position)];
}

bool ofParameterGroup::contains(const std::string& name) const { return getPosition(name) >= 0; }

// Linear scan where the first match wins, so with duplicate names the later members are reachable
// only by position; -1 when absent.
int ofParameterGroup::getPosition(const std::string& name) const {
    for (size_t i = 0; i < obj->parameters.size(); ++i)
        if (obj->parameters[i]->getName() == name)
            return int(i);
    return -1;
}

// Skips non-serializable members: members a=1 and b=2 give "a: 1, b: 2", and a nested group g adds
// "g: " before its own flat text.
std::string ofParameterGroup::toString() const {
    std::string text;
    for (auto& p : obj->parameters) {
        if (!p->isSerializable())
            continue;
        if (!text.empty())
            text += ", ";
        text += p->getName() + ": " + p->toString();
    }
    return text;
}
