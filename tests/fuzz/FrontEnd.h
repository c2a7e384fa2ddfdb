#pragma once
// The front end as its file readers see it: the application object with its parameters set
// up, in a scratch data folder, without a window, a sensor or a tracking application (none of
// the readers touches them), its console lines sent away.

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "FuzzSupport.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofxTactilonApp.h"

namespace fuzz {

struct FrontEnd {
    ofxTactilonApp app{nullptr};
    FrontEnd() {
        ofSetLogLevel(OF_LOG_SILENT);
        ofSetDataPathRoot(scratchFolder());
        // Loading the matrix prints it: millions of lines in a run.
        int null = open("/dev/null", O_WRONLY);
        std::fflush(stdout);
        dup2(null, STDOUT_FILENO);
        close(null);
        app.setupParams();
    }
};

} // namespace fuzz
