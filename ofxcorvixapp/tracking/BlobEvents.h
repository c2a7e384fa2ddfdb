#pragma once
// The four program-wide blob event channels. The tracker notifies them synchronously, inside
// its step, with a null sender and its own copy of the blob; a listener that changes the blob
// it receives changes nothing in the tracker. Listeners run in the order they subscribed.
//
//   void Listener::onAdded(const void* sender, qvBlob& blob);
//   blobAddedEvent += Poco::delegate(&listener, &Listener::onAdded);
//
// added: a found blob got a new identifier (its down time and colour are set);
// removed: a tracked blob was lost or lost a conflict (as it stood after the previous step);
// moved: a tracked blob was continued and did not fire held in this step;
// held: a continued blob's sitting time passed one second (once per blob).

#include "Poco/FIFOEvent.h"
#include "Poco/Mutex.h"
#include "qvBlob.h"

using BlobEvent = Poco::FIFOEvent<qvBlob, Poco::FastMutex>;

extern BlobEvent blobAddedEvent;
extern BlobEvent blobRemovedEvent;
extern BlobEvent blobMovedEvent;
extern BlobEvent blobHeldEvent;
