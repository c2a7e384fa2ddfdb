#include "BlobTracker.h"

#include <algorithm>
#include <cmath>

#include "BlobEvents.h"
#include "ContourFinder.h"
#include "ofMath.h"
#include "ofUtils.h"

namespace {

// Squared distance of the centroids in x and y, in double precision.
double distance(const qvBlob& a, const qvBlob& b) {
    double dx = double(a.centroid.x) - double(b.centroid.x);
    double dy = double(a.centroid.y) - double(b.centroid.y);
    return dx * dx + dy * dy;
}

// What a found blob takes over from the tracked blob it continues.
void carry(const qvBlob& tracked, qvBlob& found) {
    found.id = tracked.id;
    found.age = tracked.age;
    found.sitting = tracked.sitting;
    found.downTime = tracked.downTime;
    found.color = tracked.color;
    found.timeStamp = tracked.timeStamp;
}

// The share of the way from the previous to the new value that one step of dt seconds moves;
// a smoothing time of 0 gives an infinite ratio and so no smoothing.
float smoothingShare(float dt, float smoothSeconds) { return std::min(dt / smoothSeconds, 1.f); }

float approach(float previous, float current, float share) { return previous + (current - previous) * share; }

constexpr float fastSpeed = 7.f;      // pixels per millisecond
constexpr float heldAfterSeconds = 1.f;

} // namespace

BlobTracker::BlobTracker() : lastTimeMs(uint32_t(ofGetElapsedTimeMillis())) {
    group.setName("Blob Tracker");
    positionSmooth.set("position smooth", 0.05f, 0.f, 1.f);
    sizeSmooth.set("size smooth", 0.f, 0.f, 1.f);
    angleSmooth.set("angle smooth", 0.f, 0.f, 1.f);
    group.add(positionSmooth);
    group.add(sizeSmooth);
    group.add(angleSmooth);
}

int BlobTracker::trackKnn(const std::vector<qvBlob>& found, const qvBlob& tracked, int k, double threshold) {
    if (k % 2 == 0)
        ++k;
    // A k of 0 or less keeps no neighbour, so only the threshold can pick a blob.
    const size_t keep = k > 0 ? size_t(k) : 0;
    if (threshold > 0)
        threshold *= threshold;

    // The k nearest so far, in ascending distance; a later blob at an equal distance goes
    // behind the earlier one.
    std::vector<Neighbour>& nearest = neighbours;
    nearest.clear();
    for (size_t i = 0; i < found.size(); ++i) {
        double d = distance(found[i], tracked);
        if (d <= threshold)
            return int(i);
        auto pos = std::find_if(nearest.begin(), nearest.end(), [d](const Neighbour& n) { return n.distance > d; });
        if (pos != nearest.end()) {
            nearest.insert(pos, {int(i), d});
            if (nearest.size() > keep)
                nearest.pop_back();
        } else if (nearest.size() < keep) {
            nearest.push_back({int(i), d});
        }
    }

    // The vote: most neighbours, then the smaller distance sum. Each found blob is a neighbour
    // at most once, so this is the nearest one.
    int winner = -1;
    int winnerVotes = 0;
    double winnerSum = 0;
    for (const Neighbour& n : nearest) {
        int votes = 0;
        double sum = 0;
        for (const Neighbour& m : nearest)
            if (m.index == n.index)
                ++votes, sum += m.distance;
        if (votes > winnerVotes || (votes == winnerVotes && winnerSum > sum))
            winner = n.index, winnerVotes = votes, winnerSum = sum;
    }
    return winner;
}

void BlobTracker::track(ContourFinder* finder) {
    if (!finder)
        return;
    const uint64_t nowMs = ofGetElapsedTimeMillis();
    // 32-bit milliseconds: the difference stays right across the wrap of the low 32 bits.
    const uint32_t dtMs = uint32_t(nowMs) - lastTimeMs;
    if (dtMs == 0)
        return;

    found = finder->blobs;
    assign();
    update(float(dtMs));
    bear();
    lastTimeMs = uint32_t(nowMs);
}

void BlobTracker::remove(qvBlob& tracked) {
    qvBlob copy = tracked;
    blobMap.erase(tracked.id);
    blobRemovedEvent.notify(nullptr, copy);
    tracked.id = -1;
}

void BlobTracker::assign() {
    claimant.assign(found.size(), -1);
    for (size_t i = 0; i < blobs.size(); ++i) {
        int w = trackKnn(found, blobs[i], 3, 0.0);
        if (w < 0) {
            remove(blobs[i]);
            continue;
        }
        qvBlob& candidate = found[size_t(w)];
        int& holder = claimant[size_t(w)];
        if (candidate.id == -1) {
            carry(blobs[i], candidate);
            holder = int(i);
            continue;
        }
        // Identifiers are unique among the tracked blobs, so the one holding the candidate's
        // identifier is the one that carried it there earlier in this pass, if it is still
        // tracked.
        bool holderTracked = holder >= 0 && blobs[size_t(holder)].id == candidate.id;
        if (!holderTracked) {
            carry(blobs[i], candidate);
            holder = int(i);
            blobs[i] = candidate;
        } else if (distance(candidate, blobs[size_t(holder)]) > distance(candidate, blobs[i])) {
            carry(blobs[i], candidate);
            remove(blobs[size_t(holder)]);
            holder = int(i);
        } else {
            remove(blobs[i]);
        }
    }
}

void BlobTracker::update(float dtMs) {
    const float dt = dtMs / 1000;
    // Found blobs that continue a tracked one, by identifier.
    matches.clear();
    for (size_t m = 0; m < found.size(); ++m)
        if (found[m].id != -1)
            matches.push_back({found[m].id, m});
    std::sort(matches.begin(), matches.end());

    size_t kept = 0;
    for (size_t k = 0; k < blobs.size(); ++k) {
        if (blobs[k].id == -1)
            continue;
        if (kept != k)
            blobs[kept] = std::move(blobs[k]);
        qvBlob& tracked = blobs[kept++];
        auto range = std::equal_range(matches.begin(), matches.end(), std::pair<int, size_t>{tracked.id, 0},
                                      [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto it = range.first; it != range.second; ++it)
            continueBlob(tracked, found[it->second], dt, dtMs);
    }
    blobs.resize(kept);
}

void BlobTracker::continueBlob(qvBlob& tracked, const qvBlob& next, float dt, float dtMs) {
    const ofVec3f previousCentroid = tracked.centroid;
    const ofRectangle previousBox = tracked.box;
    tracked = next;

    float fp = smoothingShare(dt, positionSmooth);
    tracked.centroid.x = approach(previousCentroid.x, tracked.centroid.x, fp);
    tracked.centroid.y = approach(previousCentroid.y, tracked.centroid.y, fp);
    tracked.centroid.z = approach(previousCentroid.z, tracked.centroid.z, fp);
    tracked.box.x = approach(previousBox.x, tracked.box.x, fp);
    tracked.box.y = approach(previousBox.y, tracked.box.y, fp);
    float fs = smoothingShare(dt, sizeSmooth);
    tracked.box.width = approach(previousBox.width, tracked.box.width, fs);
    tracked.box.height = approach(previousBox.height, tracked.box.height, fs);

    tracked.displacement.set(tracked.centroid.x - previousCentroid.x, tracked.centroid.y - previousCentroid.y);
    tracked.speed = tracked.displacement.length() / dtMs;
    tracked.age = ofGetElapsedTimef() - tracked.downTime;
    if (tracked.speed < fastSpeed) {
        if (tracked.sitting != -1)
            tracked.sitting = ofGetElapsedTimef() - tracked.downTime;
    } else {
        tracked.sitting = -1;
    }

    // The event gets a copy of its own, so a listener that changes it changes nothing here.
    qvBlob copy = tracked;
    blobMap[tracked.id] = copy;
    if (tracked.sitting > heldAfterSeconds) {
        tracked.sitting = -1;
        blobHeldEvent.notify(nullptr, copy);
    } else {
        blobMovedEvent.notify(nullptr, copy);
    }
}

void BlobTracker::bear() {
    for (qvBlob& blob : found) {
        if (blob.id != -1)
            continue;
        blob.id = nextId++;
        blob.downTime = ofGetElapsedTimef();
        int r = int(ofRandom(0, 255));
        int g = int(ofRandom(0, 255));
        int b = int(ofRandom(0, 255));
        blob.color = (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
        blobMap[blob.id] = blob;
        qvBlob copy = blob;
        blobAddedEvent.notify(nullptr, copy);
        blobs.push_back(std::move(blob));
    }
}
