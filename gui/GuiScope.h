// Oscilloscope-like display of a float array that the listener fills, with a
// cursor moved by the pointer.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "GuiObject.h"

class GuiScope : public GuiObject {
public:
    // Longest sample array a scope makes; a longer LENGTH is capped.
    static constexpr int kMaxSamples = 65536;

    GuiScope();

    void init(int id, std::string name, int x, int y, int width, int height,
              int length, ofxVec2f value, int mode);

    bool update(int id, int valueKind, void* data, int length) override;
    void draw() override;
    bool mouseDragged(int x, int y, int button) override;
    bool mousePressed(int x, int y, int button) override;
    bool mouseReleased(int x, int y, int button) override;
    void buildFromXml() override;
    void saveToXml() override;

    ofxVec2f value;             // x: sample position 0..sampleCount, y: fraction 0..1
    float* samples = nullptr;   // owned; lent to the listener for the scope's lifetime
    int sampleCount = 0;

private:
    // Every array ever handed out stays alive as long as the scope.
    std::vector<std::unique_ptr<float[]>> arrays_;
};
