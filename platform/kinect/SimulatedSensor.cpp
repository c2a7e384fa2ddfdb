#include "SimulatedSensor.h"

#include <algorithm>
#include <cmath>

#include "HandModel.h"

namespace kinect {

namespace {

constexpr float kIlluminationGain = 13000; // infrared of a white, head-on surface at 1 m
constexpr float kTableAlbedo = 0.2f, kBoxAlbedo = 0.4f, kFloorAlbedo = 0.15f;

constexpr float kDepthDeviation = 1.5f;    // mm at 1 m on the table
constexpr float kReferenceInfrared = 2600; // the table at 1 m
constexpr float kNearestMm = 500;
constexpr float kSilhouetteStep = 20; // mm
constexpr double kDropout = 0.001;
constexpr float kWeakInfrared = 1200;
constexpr double kWeakDropout = 0.08;
constexpr float kTooFarMm = 7500;

constexpr uint64_t kHandSalt = 0x4A4Dull;

// Lambert's cosine over the square of the distance; `normal` need not be of unit length.
inline float infraredOf(float albedo, float t, const ofVec3f& ray, const ofVec3f& normal) {
    float rr = ray.dot(ray);
    return kIlluminationGain * albedo * std::fabs(normal.dot(ray)) /
           (std::sqrt(normal.dot(normal) * rr) * t * t * rr);
}

float depthDeviation(float depthMm, float infrared) {
    float metres = depthMm * 0.001f;
    // sqrt(reference / infrared) limited to 0.5 .. 3; most hand pixels are bright enough for 0.5.
    float light = infrared >= 4 * kReferenceInfrared   ? 0.5f
                  : infrared <= kReferenceInfrared / 9 ? 3.0f
                                                       : std::sqrt(kReferenceInfrared / infrared);
    return kDepthDeviation * metres * metres * light;
}

float infraredDeviation(float infrared) {
    return 0.015f * infrared + 8;
}

uint16_t toValue(float v) {
    int n = int(v + 0.5f);
    return uint16_t(n < 0 ? 0 : n > 65535 ? 65535 : n);
}

uint16_t depthValue(float clean, float noisy) {
    return clean < kNearestMm ? 0 : toValue(noisy);
}

// A silhouette pixel: with a chance growing with the step, a hole or a mixed depth.
uint16_t silhouette(float clean, float step, uint64_t random, uint16_t unchanged) {
    double p = std::min(0.6, (step - 15.0) / 100.0);
    double u = double(random >> 32) / 4294967296.0;
    if (u < 0.4 * p)
        return 0;
    if (u < p) {
        float share = 0.15f + 0.7f * float(random & 0xFFFF) / 65536.0f;
        return depthValue(clean, clean + step * share);
    }
    return unchanged;
}

// Nearest hit of the box standing on the table: t along the ray, and its normal.
bool hitBox(const TablePlane& table, const Room& room, const ofVec3f& ray, float& t, ofVec3f& normal) {
    // Into the box's frame: table coordinates in metres, turned by the box's angle.
    float c = std::cos(room.boxAngle), s = std::sin(room.boxAngle);
    ofVec3f axisA = table.u * c + table.v * s, axisB = table.v * c - table.u * s;
    ofVec3f centre = table.toCamera(room.boxCentre.x, room.boxCentre.y, 0);
    ofVec3f o = -centre;
    ofVec3f axes[3] = {axisA, axisB, table.normal};
    float lo[3] = {-room.boxHalf.x * 0.001f, -room.boxHalf.y * 0.001f, 0};
    float hi[3] = {room.boxHalf.x * 0.001f, room.boxHalf.y * 0.001f, room.boxHeight * 0.001f};
    float near = 0, far = 1e9f;
    int entered = -1;
    float side = 1;
    for (int k = 0; k < 3; ++k) {
        float oo = o.dot(axes[k]), dd = ray.dot(axes[k]);
        if (std::fabs(dd) < 1e-9f) {
            if (oo < lo[k] || oo > hi[k])
                return false;
            continue;
        }
        float t0 = (lo[k] - oo) / dd, t1 = (hi[k] - oo) / dd;
        float sign = -1;
        if (t0 > t1)
            std::swap(t0, t1), sign = 1;
        if (t0 > near)
            near = t0, entered = k, side = sign;
        far = std::min(far, t1);
        if (near > far)
            return false;
    }
    if (entered < 0)
        return false;
    t = near;
    normal = axes[entered] * side;
    return true;
}

} // namespace

SimulatedSensor::SimulatedSensor()
    : background(kPixels), handDepth(kPixels), handPart(kPixels), stamp(kPixels, 0) {
    for (int x = 0; x < kWidth; ++x)
        rayX[x] = pixelRay(float(x), 0).x;
    for (int y = 0; y < kHeight; ++y)
        rayY[y] = pixelRay(0, float(y)).y;
    covered.reserve(kPixels);
    buildBackground();
}

// The still scene, once: table or floor beyond its edge, and the box, nearest first.
void SimulatedSensor::buildBackground() {
    const TablePlane& table = world.table();
    const Room& room = world.room();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            ofVec3f ray(rayX[x], rayY[y], -1);
            float along = table.normal.dot(ray);
            float t = table.offset() / along;
            ofVec3f p = ray * t;
            ofVec2f ab((p - table.origin).dot(table.u) * 1000, (p - table.origin).dot(table.v) * 1000);
            float albedo = kTableAlbedo;
            if (room.edgeNormal.dot(ab) > room.edgeOffset) {
                t = (table.offset() + room.floorHeight * 0.001f) / along;
                albedo = kFloorAlbedo;
            }
            ofVec3f normal = table.normal;
            float tBox = 0;
            ofVec3f boxNormal;
            if (hitBox(table, room, ray, tBox, boxNormal) && tBox < t)
                t = tBox, normal = boxNormal, albedo = kBoxAlbedo;
            Background& b = background[size_t(y * kWidth + x)];
            b.depth = t * 1000;
            b.infrared = infraredOf(albedo, t, ray, normal);
            b.irDeviation = infraredDeviation(b.infrared);
            b.deviation = depthDeviation(b.depth, b.infrared);
            b.farValue = depthValue(b.depth, b.depth + kTooFarMm);
            double weak = b.infrared < kWeakInfrared ? kWeakDropout * (1 - b.infrared / kWeakInfrared) : 0;
            b.dropout = chance(kDropout + 0.75 * weak);
            b.far = chance(kDropout + weak);
        }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Background& b = background[size_t(y * kWidth + x)];
            float step = 0;
            auto look = [&](int nx, int ny) {
                if (nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight)
                    step = std::max(step, background[size_t(ny * kWidth + nx)].depth - b.depth);
            };
            look(x - 1, y), look(x + 1, y), look(x, y - 1), look(x, y + 1);
            b.edgeStep = step > kSilhouetteStep ? step : 0;
        }
}

FrameTruth SimulatedSensor::render(int64_t frame, uint16_t* depth, uint16_t* infrared) {
    SceneState state = world.at(frame);
    drawHands(state);
    uint64_t seed = frameSeed(frame);
    RandomStream still(seed), hands(seed ^ kHandSalt);
    writeBackground(still, depth, infrared);
    writeHands(hands, depth, infrared);
    return world.truth(state);
}

void SimulatedSensor::drawHands(const SceneState& state) {
    if (++serial == 0) { // after 2^32 frames: start the stamps afresh
        std::fill(stamp.begin(), stamp.end(), 0);
        serial = 1;
    }
    covered.clear();
    parts.clear();
    for (const HandState& hand : state.hands)
        handPrimitives(hand, world.table(), parts);
    for (size_t k = 0; k < parts.size(); ++k)
        drawPrimitive(uint16_t(k));
}

// Only the depth and the part are kept per pixel; the shading waits until the nearest part is known.
void SimulatedSensor::drawPrimitive(uint16_t k) {
    const Primitive& part = parts[k];
    PixelSpan span = part.pixelSpan();
    // The mapped ray of pixel (x, y) is x-ray times the map's first column plus a row's part.
    ofVec3f column = part.mapped({1, 0, 0});
    for (int y = span.y0; y < span.y1; ++y) {
        int x0 = 0, x1 = 0;
        span.columns(y, x0, x1);
        ofVec3f row = part.mapped({0, rayY[y], -1});
        for (int x = x0; x < x1; ++x) {
            float t = part.hit(row + column * rayX[x]);
            if (t <= 0)
                continue;
            float mm = t * 1000;
            size_t i = size_t(y * kWidth + x);
            bool mine = stamp[i] == serial;
            if (mm >= background[i].depth || (mine && mm >= handDepth[i]))
                continue;
            if (!mine) {
                stamp[i] = serial;
                covered.push_back(uint32_t(i));
            }
            handDepth[i] = mm;
            handPart[i] = k;
        }
    }
}

// Pixels a hand covers are left to writeHands.
void SimulatedSensor::writeBackground(RandomStream& random, uint16_t* depth, uint16_t* infrared) const {
    for (size_t i = 0; i < size_t(kPixels); ++i) {
        if (stamp[i] == serial)
            continue;
        uint64_t bits = random.next();
        const Background& b = background[i];
        // The still scene lies between 0.8 and 2 m and is never brighter than a few thousand,
        // so its values need no limits: noise of a few deviations cannot leave 0 .. 65535.
        infrared[i] = uint16_t(b.infrared + b.irDeviation * gauss[bits >> GaussianTable::kBits] + 0.5f);
        uint32_t draw = uint32_t(bits >> 32);
        if (draw < b.far) {
            depth[i] = draw < b.dropout ? 0 : b.farValue;
            continue;
        }
        depth[i] = uint16_t(b.depth + b.deviation * gauss[bits] + 0.5f);
        if (b.edgeStep > 0)
            depth[i] = silhouette(b.depth, b.edgeStep, random.next(), depth[i]);
    }
}

void SimulatedSensor::writeHands(RandomStream& random, uint16_t* depth, uint16_t* infrared) const {
    const uint32_t sprinkle = chance(kDropout);
    for (uint32_t i : covered) {
        int x = int(i % kWidth), y = int(i / kWidth);
        const Primitive& part = parts[handPart[i]];
        ofVec3f ray(rayX[x], rayY[y], -1);
        float clean = handDepth[i], t = clean * 0.001f;
        float ir = infraredOf(part.albedo, t, ray, part.normalAt(part.mapped(ray), t));
        uint64_t bits = random.next();
        infrared[i] = toValue(ir + infraredDeviation(ir) * gauss[bits >> GaussianTable::kBits]);
        if (uint32_t(bits >> 32) < sprinkle) {
            depth[i] = 0;
            continue;
        }
        depth[i] = depthValue(clean, clean + depthDeviation(clean, ir) * gauss[bits]);
        float step = 0;
        if (x > 0)
            step = std::max(step, cleanDepth(i - 1) - clean);
        if (x + 1 < kWidth)
            step = std::max(step, cleanDepth(i + 1) - clean);
        if (y > 0)
            step = std::max(step, cleanDepth(i - kWidth) - clean);
        if (y + 1 < kHeight)
            step = std::max(step, cleanDepth(i + kWidth) - clean);
        if (step > kSilhouetteStep)
            depth[i] = silhouette(clean, step, random.next(), depth[i]);
    }
}

} // namespace kinect
