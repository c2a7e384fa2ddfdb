/*
 * Stamps each new blob with the elapsed milliseconds at its creation.
 */
#include "qvBlob.h"

#include "ofUtils.h"

qvBlob::qvBlob() : timeStamp(float(ofGetElapsedTimeMillis())) {}
