/*
 * Parses the ground-truth CSV into frames grouped by the sensor's frame counter. readTruth checks
 * the header, splits each later line with splitFields, checks it with parseRow and then against
 * the previous row's frame and time; consecutive rows of one frame number merge into one
 * TruthFrame, and a row with an empty stroke creates the frame without a fingertip. The caller's
 * vector is replaced only when the whole stream is sound, and readTruthFile opens a path and puts
 * it in front of any error.
 */
#include "TruthFile.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "ofNumberText.h"

namespace touchquality {

namespace {

const char* const kHeader = "frame,time,stroke,state,px,py,x,y,z";
constexpr size_t kFields = 9;

// getline drops a trailing empty field, so it is added back: "1,2," gives three fields; an empty
// line gives none and is refused for its field count.
std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ','))
        fields.push_back(field);
    if (!line.empty() && line.back() == ',')
        fields.push_back("");
    return fields;
}

// A field that is one number and nothing else.
template <class T> bool parse(const std::string& text, T& out) {
    const std::optional<T> number = ofReadNumber<T>(text);
    if (number)
        out = *number;
    return number.has_value();
}

// One row; the empty string when it is sound, else the reason.
std::string parseRow(const std::vector<std::string>& f, long& frame, double& time, bool& hasTip, TruthTip& tip) {
    if (f.size() != kFields)
        return "expected " + std::to_string(kFields) + " fields, found " + std::to_string(f.size());
    if (!parse(f[0], frame) || frame < 0)
        return "the frame \"" + f[0] + "\" is not a frame number";
    if (!parse(f[1], time))
        return "the time \"" + f[1] + "\" is not a number";
    // A row with an empty stroke is a frame without fingertips; its other fields are not checked.
    hasTip = !f[2].empty();
    if (!hasTip)
        return "";
    if (!parse(f[2], tip.stroke))
        return "the stroke \"" + f[2] + "\" is not a number";
    if (f[3] != "touch" && f[3] != "hover")
        return "the state \"" + f[3] + "\" is neither touch nor hover";
    tip.touching = f[3] == "touch";
    // The order follows the header's columns 4 to 8.
    double* values[] = {&tip.px, &tip.py, &tip.x, &tip.y, &tip.z};
    for (size_t i = 0; i < 5; ++i)
        if (!parse(f[4 + i], *values[i]))
            return "the value \"" + f[4 + i] + "\" is not a number";
    return "";
}

} // namespace

bool readTruth(std::istream& in, std::vector<TruthFrame>& frames, std::string& error) {
    std::vector<TruthFrame> read;
    std::string line;
    size_t number = 0;
    bool headerSeen = false;
    while (std::getline(in, line)) {
        ++number;
        // eof after a successful getline means the line ended without a line break; a header
        // written without its line break therefore ends as "no header line".
        if (in.eof())
            break; // no line break yet: a row still being written
        // Strips a Windows line ending so the header and the last field compare as written.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (number == 1) {
            if (line != kHeader) {
                error = "line 1: the header is not \"" + std::string(kHeader) + "\"";
                return false;
            }
            headerSeen = true;
            continue;
        }
        long frame = 0;
        double time = 0;
        bool hasTip = false;
        TruthTip tip;
        std::string reason = parseRow(splitFields(line), frame, time, hasTip, tip);
        // Frame numbers may repeat only in consecutive rows and never fall; the rows of one frame
        // must share one time.
        if (reason.empty() && !read.empty() && frame < read.back().frame)
            reason = "frame " + std::to_string(frame) + " comes after frame " + std::to_string(read.back().frame);
        if (reason.empty() && !read.empty() && frame == read.back().frame && time != read.back().time)
            reason = "frame " + std::to_string(frame) + " has two times";
        if (!reason.empty()) {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
        if (read.empty() || frame != read.back().frame)
            read.push_back({frame, time, {}});
        if (hasTip)
            read.back().tips.push_back(tip);
    }
    if (!headerSeen) {
        error = "no header line";
        return false;
    }
    frames = std::move(read);
    return true;
}

bool readTruthFile(const std::string& path, std::vector<TruthFrame>& frames, std::string& error) {
    // Binary mode keeps any carriage returns, which readTruth strips itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    if (!readTruth(in, frames, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

} // namespace touchquality
