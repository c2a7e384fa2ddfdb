#pragma once
// Where a fingertip of the camera image lands in tactilon's output image, computed here from
// the operator's own files and not taken from the program:
//
//   raw camera pixel --(front end's "Flip H", "Flip V")--> displayed pixel
//     --(homography of the control points, "corners.xml")--> output pixel
//
// and where a TUIO blob lies in that same output image:
//
//   sent (x, y) --(undo the TUIO "flip horizontally", "flip vertically")--> x W, y H
//     --(undo the filter chain's "Flip Horizontal (h)", "Flip Vertical (v)")--> output pixel
//
// Pixel positions count pixel centres at whole numbers (pixel i covers i - 0.5 to i + 0.5),
// as the sensor's truth and the contour centroids do. The homography maps drawing
// coordinates, in which pixel i covers i to i + 1, so a position is moved by half a pixel
// on the way in and out; with Flip H the raw column px is displayed as column 511 - px.
//
// Files, in the data folder: "kinect2.xml" (Flip H, default on; Flip V, default off; Output
// Width and Height, defaults 384 x 480, held to 16..960 and lowered to multiples of 4 by the
// front end's own rule, OutputSize.h), "corners.xml" (the control points; without it the
// front end's own default layout of four points for the output size, ControlPoints.h), "settings.xml" (the
// tracking application's flips, default off). A missing file gives the defaults, as it does for the program;
// a control-point file that the homography cannot use, or that the front end refuses for a
// coordinate that is no number, is refused with the reason.

#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace touchquality {

constexpr int kCameraWidth = 512;
constexpr int kCameraHeight = 424;

struct OutputMapping {
    int width = 384, height = 480; // the output image, multiples of 4
    bool flipH = true, flipV = false;
    bool tuioFlipH = false, tuioFlipV = false;
    bool chainFlipH = false, chainFlipV = false;
    std::vector<cv::Point2d> src, dst; // displayed camera image -> output image
    cv::Matx33d homography = cv::Matx33d::eye();

    // A truth contact point (raw camera pixels) in output pixels.
    cv::Point2d cameraToOutput(double px, double py) const;
    // A TUIO position in output pixels.
    cv::Point2d tuioToOutput(float x, float y) const;
    // Inside the destination polygon, where the front end's mask lets touches through.
    bool inView(const cv::Point2d& output) const;
};

// The front end's default layout of four control points for an output of width x height
// (its own ControlPoints::layoutCircle).
void defaultControlPoints(int width, int height, std::vector<cv::Point2d>& src, std::vector<cv::Point2d>& dst);

// Fits `homography` to the control points. False with the reason when they cannot give one
// (fewer than four pairs, lists of unequal length, points on a line).
bool fitHomography(OutputMapping& mapping, std::string& error);

// Reads the three files of a data folder (an empty folder name: every default) and fits the
// homography. `notes` says which files were used.
bool loadOutputMapping(const std::string& dataFolder, OutputMapping& mapping, std::string& notes, std::string& error);

} // namespace touchquality
