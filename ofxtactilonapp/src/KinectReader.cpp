#include "KinectReader.h"

KinectReader::~KinectReader() = default;

void KinectReader::open() {}

void KinectReader::update() {}
