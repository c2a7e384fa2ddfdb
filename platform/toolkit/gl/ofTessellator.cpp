/*
 * Fills a polygon outline with triangles through the GLU tessellator. The points are copied and
 * fed to it as one contour, and the callbacks append each vertex it emits to a list of triangles.
 */
#include "ofTessellator.h"

#include <GL/glu.h>

#include <cmath>
#include <deque>

#include "ofLog.h"

namespace {

// The callbacks reach this through the polygon data pointer; if the error callback sets failed,
// the whole result is empty.
struct Tessellation {
    std::vector<ofVec3f> triangles;
    std::deque<ofVec3f> created; // points made at edge crossings; a deque keeps them in place
    bool failed = false;
};

// With an edge-flag callback registered GLU hands out separate triangles only, never fans or
// strips, so the callbacks only collect vertices.
void GLAPIENTRY onBegin(GLenum, void*) {}
void GLAPIENTRY onEdgeFlag(GLboolean, void*) {}
void GLAPIENTRY onEnd(void*) {}

void GLAPIENTRY onVertex(void* vertex, void* data) {
    static_cast<Tessellation*>(data)->triangles.push_back(*static_cast<ofVec3f*>(vertex));
}

// GLU wants a vertex pointer for each edge crossing. The new point is stored in created and its
// address handed back; the neighbour weights are ignored because only the position is kept.
void GLAPIENTRY onCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
    auto* t = static_cast<Tessellation*>(data);
    t->created.emplace_back(float(coords[0]), float(coords[1]), float(coords[2]));
    *out = &t->created.back();
}

void GLAPIENTRY onError(GLenum error, void* data) {
    static_cast<Tessellation*>(data)->failed = true;
    ofLogError("ofTessellator") << "polygon could not be filled: GLU error " << error;
}

template <class Fn> void setCallback(GLUtesselator* tess, GLenum which, Fn fn) {
    gluTessCallback(tess, which, reinterpret_cast<_GLUfuncptr>(fn));
}

} // namespace

std::vector<ofVec3f> ofTessellatePolygon(const std::vector<ofVec3f>& outline) {
    if (outline.size() < 3)
        return {};
    for (const ofVec3f& p : outline)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return {};

    GLUtesselator* tess = gluNewTess();
    if (!tess)
        return {};
    Tessellation result;
    std::vector<ofVec3f> points = outline; // GLU keeps pointers to these until the end
    // coords must also stay alive and unresized until gluTessEndPolygon, because GLU reads
    // positions through these pointers.
    std::vector<GLdouble> coords(points.size() * 3);

    setCallback(tess, GLU_TESS_BEGIN_DATA, onBegin);
    setCallback(tess, GLU_TESS_EDGE_FLAG_DATA, onEdgeFlag);
    setCallback(tess, GLU_TESS_VERTEX_DATA, onVertex);
    setCallback(tess, GLU_TESS_END_DATA, onEnd);
    setCallback(tess, GLU_TESS_COMBINE_DATA, onCombine);
    setCallback(tess, GLU_TESS_ERROR_DATA, onError);
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    // With the normal fixed at +z, points are projected onto the xy plane, so z plays no part in
    // deciding what is inside.
    gluTessNormal(tess, 0, 0, 1);

    gluTessBeginPolygon(tess, &result);
    gluTessBeginContour(tess);
    for (size_t i = 0; i < points.size(); ++i) {
        coords[i * 3 + 0] = points[i].x;
        coords[i * 3 + 1] = points[i].y;
        coords[i * 3 + 2] = points[i].z;
        gluTessVertex(tess, &coords[i * 3], &points[i]);
    }
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);

    // A count not divisible by three would leave a partial triangle, so it also counts as failure.
    if (result.failed || result.triangles.size() % 3 != 0)
        return {};
    return result.triangles;
}
