// Recorder tests in a data folder of their own, with "_videos/_Recordings/"
// in it, as the data path root.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "ofUtils.h"
#include "recorder_probe.h"

class RecorderFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = recprobe::makeDataFolder();
        ASSERT_FALSE(data.empty());
        ofSetDataPathRoot(data);
    }
    void TearDown() override { recprobe::removeFolder(data); }
    std::string recordings() const { return data + "_videos/_Recordings/"; }
    std::string data;
};
