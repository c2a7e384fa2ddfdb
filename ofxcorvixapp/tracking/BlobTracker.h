#pragma once
// Gives the contour finder's blobs identities that last from frame to frame.
//
// Each step matches every tracked blob to its nearest found blob (squared centroid distance),
// settles two tracked blobs claiming one found blob by distance (at equal distance the one
// listed first keeps it), removes the tracked blobs left without a found blob, and gives every
// unclaimed found blob a new identifier (200 upwards, never reused) and a random colour.
// Continued blobs are smoothed over time: the centroid and the rotated rectangle's centre by
// "position smooth", its width and height by "size smooth" (seconds; each step moves a share
// dt / smooth of the way, all of it when dt >= smooth). Displacement, speed (pixels per
// millisecond), age and sitting time follow; a blob that stays slower than 7 pixels per
// millisecond for more than one second fires its one held event.
//
// Events, synchronous, in three runs per step: removals (list order), then one moved or held
// per continued blob (list order), then additions (finder order); see BlobEvents.h.
// Time comes from the toolkit's elapsed-time clock, as 32-bit milliseconds (right across the
// wrap); a step in the same millisecond as the last one does nothing at all.
//
// Parameters, group "Blob Tracker": "position smooth" (0.05, 0..1), "size smooth" (0, 0..1),
// "angle smooth" (0, 0..1; kept and saved, not read: the angle follows the contour).
// Cost per step: linear in tracked x found blobs for the matching, plus copies of the blobs.

#include <cstdint>
#include <map>
#include <vector>

#include "ofParameterGroup.h"
#include "qvBlob.h"

class ContourFinder;

class BlobTracker {
public:
    BlobTracker();

    // One tracking step on the finder's blobs; a null finder does nothing.
    void track(ContourFinder* finder);
    // The index in found of the blob that tracked continues (its nearest, the earlier one at
    // equal distance), or -1 when found is empty. A found blob within threshold pixels (0:
    // at the same position exactly) is taken at once. An even k votes as k + 1; a k below 1
    // keeps no neighbour, so then only the threshold picks a blob.
    int trackKnn(const std::vector<qvBlob>& found, const qvBlob& tracked, int k, double threshold);

    // Survivors in their earlier order, then the newborn of the last step in finder order.
    std::vector<qvBlob>& getBlobs() { return blobs; }
    // A copy of each tracked blob under its identifier, in ascending identifier order.
    std::map<int, qvBlob>& getBlobMap() { return blobMap; }
    ofParameterGroup& getParameters() { return group; }

    ofParameter<float> positionSmooth;
    ofParameter<float> sizeSmooth;
    ofParameter<float> angleSmooth;

private:
    // The three passes of a step: match tracked to found blobs, update the continued ones,
    // give the unclaimed found blobs identifiers.
    void assign();
    void update(float dtMs);
    void bear();
    void continueBlob(qvBlob& tracked, const qvBlob& next, float dt, float dtMs);
    void remove(qvBlob& tracked);

    std::vector<qvBlob> blobs;
    std::map<int, qvBlob> blobMap;
    int32_t nextId = 200;
    uint32_t lastTimeMs = 0;
    ofParameterGroup group;

    // Working storage of a step, kept so that a step allocates little: the copy of the
    // finder's blobs, which tracked blob carried its identifier into each found blob, the
    // found blobs by identifier, and trackKnn's neighbour list.
    std::vector<qvBlob> found;
    std::vector<int> claimant;
    std::vector<std::pair<int, size_t>> matches;
    struct Neighbour {
        int index;
        double distance;
    };
    std::vector<Neighbour> neighbours;
};
