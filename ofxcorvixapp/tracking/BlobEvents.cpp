/*
 * Defines the four program-wide blob event channels that BlobTracker notifies during its tracking
 * step.
 */
#include "BlobEvents.h"

BlobEvent blobAddedEvent;
BlobEvent blobRemovedEvent;
BlobEvent blobMovedEvent;
BlobEvent blobHeldEvent;
