/*
 * Keeps a registry that maps each platform context handle to a serial-based id, and counts the
 * live members of each share group, so that a GL name is deleted only while a current context can
 * still reach it. The window layer reports contexts through ofGLContextCreated and
 * ofGLContextWillBeDestroyed. Contexts it never reported are registered on first sight by idFor.
 * ofGLDeleteObject deletes a name at once when an owner is current, queues it per context or per
 * share group when an owner is alive, and otherwise drops it. ofGLFlushDeletions and the
 * destruction call drain those queues.
 */
#include "ofGLContext.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <map>
#include <utility>
#include <vector>

namespace {

// A deletion that waits until its owner is current.
struct PendingObject {
    ofGLObjectKind kind;
    GLuint name;
};

struct Registry {
    // Starts at 1 so that 0 stays the empty value of ofGLContextId. A new context takes the next
    // serial both as its context serial and, unless it shares, as its share-group serial.
    ofGLContextSerial nextSerial = 1;
    std::map<ofGLContextHandle, ofGLContextId> contexts;
    // The number of live contexts per share group. An entry exists only while its count is above
    // zero, which is exactly what ofGLIsShareGroupAlive tests.
    std::map<ofGLContextSerial, int> groupMembers;
    std::map<ofGLContextSerial, std::vector<PendingObject>> pendingForContext;
    std::map<ofGLContextSerial, std::vector<PendingObject>> pendingForGroup;
    // Ordered by id, so hooks run in the order they were added.
    std::map<int, std::function<void(ofGLContextSerial)>> hooks;
    int nextHook = 1;
};

// Never destroyed: GL objects held in static storage are released at exit, after any
// ordinary static here would be gone.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

// Frame buffers and vertex arrays are per context; every other kind is deleted through its share
// group.
bool isShared(ofGLObjectKind kind) {
    return kind != ofGLObjectKind::Framebuffer && kind != ofGLObjectKind::VertexArray;
}

// Must be called with a context current that can see the name; the callers check that.
void deleteNow(ofGLObjectKind kind, GLuint name) {
    switch (kind) {
    case ofGLObjectKind::Texture:
        glDeleteTextures(1, &name);
        break;
    case ofGLObjectKind::Buffer:
        glDeleteBuffers(1, &name);
        break;
    case ofGLObjectKind::Renderbuffer:
        glDeleteRenderbuffers(1, &name);
        break;
    case ofGLObjectKind::Shader:
        glDeleteShader(name);
        break;
    case ofGLObjectKind::Program:
        glDeleteProgram(name);
        break;
    case ofGLObjectKind::Framebuffer:
        glDeleteFramebuffers(1, &name);
        break;
    case ofGLObjectKind::VertexArray:
        glDeleteVertexArrays(1, &name);
        break;
    }
}

void deleteAll(std::map<ofGLContextSerial, std::vector<PendingObject>>& pending, ofGLContextSerial key) {
    auto it = pending.find(key);
    if (it == pending.end())
        return;
    // The list is moved out and its entry erased before any GL call, so the map no longer holds
    // the entry while the names are deleted.
    auto objects = std::move(it->second);
    pending.erase(it);
    for (const PendingObject& o : objects)
        deleteNow(o.kind, o.name);
}

// The id of a context, made on first sight for one that the window layer did not report (a
// test's own window): a share group of its own, alive from then on.
ofGLContextId idFor(ofGLContextHandle handle) {
    Registry& r = registry();
    auto it = r.contexts.find(handle);
    if (it != r.contexts.end())
        return it->second;
    // With nextSerial at 5, the id is {5, 5} and nextSerial becomes 6.
    ofGLContextId id{r.nextSerial, r.nextSerial};
    ++r.nextSerial;
    r.contexts[handle] = id;
    // The group stays alive until forget lowers this count, which only the creation or destruction
    // calls do.
    r.groupMembers[id.shareGroup] = 1;
    return id;
}

} // namespace

ofGLContextId ofGLGetCurrentContext() {
    GLFWwindow* current = glfwGetCurrentContext();
    // Querying an unreported current context registers it, so merely asking makes it alive.
    return current ? idFor(current) : ofGLContextId{};
}

bool ofGLHasCurrentContext() {
    return glfwGetCurrentContext() != nullptr;
}

bool ofGLIsContextAlive(ofGLContextSerial context) {
    // A linear search, because the map is keyed by handle, not by serial.
    for (auto& [handle, id] : registry().contexts)
        if (id.context == context)
            return true;
    return false;
}

bool ofGLIsShareGroupAlive(ofGLContextSerial shareGroup) {
    return registry().groupMembers.count(shareGroup) > 0;
}

void ofGLDeleteObject(ofGLObjectKind kind, GLuint name, const ofGLContextId& owner) {
    if (name == 0 || !owner)
        return;
    ofGLContextId current = ofGLGetCurrentContext();
    Registry& r = registry();
    if (isShared(kind)) {
        // A current context in the owner's share group deletes the name at once. Otherwise the
        // name is queued if the group still lives, and dropped if it does not.
        if (current && current.shareGroup == owner.shareGroup)
            deleteNow(kind, name);
        else if (ofGLIsShareGroupAlive(owner.shareGroup))
            r.pendingForGroup[owner.shareGroup].push_back({kind, name});
    } else {
        // Per-context kinds need the exact owning context, not just one in its group.
        if (current && current.context == owner.context)
            deleteNow(kind, name);
        else if (ofGLIsContextAlive(owner.context))
            r.pendingForContext[owner.context].push_back({kind, name});
    }
}

void ofGLFlushDeletions() {
    ofGLContextId current = ofGLGetCurrentContext();
    // With no context current, the queues stay for a later call.
    if (!current)
        return;
    Registry& r = registry();
    // Both queues that the current context can serve: its own per-context objects and those of its
    // share group.
    deleteAll(r.pendingForContext, current.context);
    deleteAll(r.pendingForGroup, current.shareGroup);
}

namespace {

void forget(Registry& r, std::map<ofGLContextHandle, ofGLContextId>::iterator it) {
    ofGLContextId id = it->second;
    // The context's queue is dropped, not run, because the names cannot be deleted without that
    // context current.
    r.pendingForContext.erase(id.context);
    r.contexts.erase(it);
    // For a group of two contexts, forgetting the first leaves a count of 1 and keeps the group
    // queue. Forgetting the second brings the count to 0 and discards the queue along with the
    // group.
    if (--r.groupMembers[id.shareGroup] <= 0) {
        r.groupMembers.erase(id.shareGroup);
        r.pendingForGroup.erase(id.shareGroup);
    }
}

} // namespace

void ofGLContextCreated(ofGLContextHandle context, ofGLContextHandle sharesWith) {
    Registry& r = registry();
    // A context at the address of one seen before and never reported gone is a new one; the
    // old one's objects went with it.
    if (auto stale = r.contexts.find(context); stale != r.contexts.end())
        forget(r, stale);
    ofGLContextId id{r.nextSerial, r.nextSerial};
    ++r.nextSerial;
    // A sharing context joins the group of sharesWith, registering sharesWith first through idFor
    // if it was never reported.
    if (sharesWith)
        id.shareGroup = idFor(sharesWith).shareGroup;
    r.contexts[context] = id;
    // operator[] starts a missing count at 0 before incrementing it.
    ++r.groupMembers[id.shareGroup];
}

void ofGLContextWillBeDestroyed(ofGLContextHandle context) {
    Registry& r = registry();
    auto it = r.contexts.find(context);
    if (it == r.contexts.end())
        return;
    ofGLContextId id = it->second;
    // GL calls are made only when the dying context is current. Otherwise forget drops its queues
    // unrun and no hook is called.
    if (glfwGetCurrentContext() == context) {
        deleteAll(r.pendingForContext, id.context);
        deleteAll(r.pendingForGroup, id.shareGroup);
        // Copied: a hook may remove itself.
        auto hooks = r.hooks;
        for (auto& [hookId, hook] : hooks)
            hook(id.context);
    }
    forget(r, r.contexts.find(context));
}

int ofGLAddContextReleaseHook(std::function<void(ofGLContextSerial)> hook) {
    Registry& r = registry();
    // Ids start at 1 and are never reused, so removing a hook cannot affect a later one.
    int id = r.nextHook++;
    r.hooks[id] = std::move(hook);
    return id;
}

void ofGLRemoveContextReleaseHook(int id) {
    registry().hooks.erase(id);
}
