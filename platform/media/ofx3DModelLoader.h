// 3DS models on assimp, drawn in the file's own coordinates with their own
// material (diffuse) colours under the current transformation; the current
// colour's alpha scales their opacity.
#pragma once
#include <memory>
#include <string>

class ofx3DModelLoader {
public:
    ofx3DModelLoader();
    ~ofx3DModelLoader();
    ofx3DModelLoader(const ofx3DModelLoader&) = delete;
    ofx3DModelLoader& operator=(const ofx3DModelLoader&) = delete;

    // Path resolved with ofToDataPath; false (one console line) when it does not
    // load, or when its node hierarchy is deeper than the reader can take.
    bool loadModel(const std::string& path, float scale = 1.0f);
    bool isLoaded() const;
    void draw();

    struct Impl;
private:
    std::unique_ptr<Impl> impl_;
};
