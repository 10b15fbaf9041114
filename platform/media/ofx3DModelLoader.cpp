#include "ofx3DModelLoader.h"

#include "ofUtils.h"

#include <GL/gl.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Vertex {
    float x, y, z;
    float r, g, b, a;
};

uint16_t u16(const std::vector<unsigned char>& d, size_t at) { return uint16_t(d[at] | d[at + 1] << 8); }
uint32_t u32(const std::vector<unsigned char>& d, size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

// Deepest node hierarchy handed to assimp: its 3DS reader walks the hierarchy
// by recursion, and a chain some ten thousand deep overflows the stack.
constexpr int kMaxHierarchyDepth = 1000;

// The tree assimp's 3DS reader builds from the keyframer's node headers,
// placed by the same rules (including its 16-bit arithmetic), so that its
// depth is known before the file is handed over.
class NodeTree {
public:
    NodeTree() {
        nodes_.push_back({-1, -1, 0, "UNNAMED", {}});   // assimp's root carries this name
        named_["UNNAMED"] = 1;
    }
    int depth() const { return depth_; }

    // A node header: name, and the parent position as stored.
    void header(uint16_t nodeType, const std::string& name, int16_t storedParent) {
        int found = find(name);
        if (found >= 0 && nodeType != 0xB002) {   // more tracks of a known node
            current_ = found;
            return;
        }
        uint16_t position = uint16_t(storedParent + 1);
        int n = int(nodes_.size());
        nodes_.push_back({-1, int16_t(position), 0, name, {}});
        ++named_[name];
        const Node& at = nodes_[size_t(current_)];
        if (int(at.position) == int(position)) {
            attach(at.parent >= 0 ? at.parent : current_, n);
            last_ = int16_t(last_ + 1);
        } else if (int(position) >= int(last_)) {
            attach(current_, n);
            last_ = int16_t(position);
        } else {
            int up = current_;
            while (up >= 0 && nodes_[size_t(up)].position != nodes_[size_t(n)].position) up = nodes_[size_t(up)].parent;
            if (up < 0) attach(0, n);
            else attach(nodes_[size_t(up)].parent >= 0 ? nodes_[size_t(up)].parent : up, n);
            last_ = int16_t(last_ + 1);
        }
        current_ = n;
    }

    // The real name of a dummy object.
    void dummyName(const std::string& name) {
        Node& at = nodes_[size_t(current_)];
        if (at.name != "$$$DUMMY") return;
        --named_[at.name];
        at.name = name;
        ++named_[name];
    }

private:
    struct Node {
        int parent;
        int16_t position;
        int depth;
        std::string name;
        std::vector<int> children;
    };

    // First match in depth-first order, as assimp searches.
    int find(const std::string& name) const {
        auto it = named_.find(name);
        if (it == named_.end() || it->second <= 0) return -1;
        std::vector<int> stack{0};
        while (!stack.empty()) {
            int n = stack.back();
            stack.pop_back();
            const Node& node = nodes_[size_t(n)];
            if (node.name == name) return n;
            for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) stack.push_back(*c);
        }
        return -1;
    }

    void attach(int parent, int n) {
        nodes_[size_t(n)].parent = parent;
        nodes_[size_t(n)].depth = nodes_[size_t(parent)].depth + 1;
        nodes_[size_t(parent)].children.push_back(n);
        depth_ = std::max(depth_, nodes_[size_t(n)].depth);
    }

    std::vector<Node> nodes_;
    std::unordered_map<std::string, int> named_;
    int current_ = 0;
    int16_t last_ = -1;
    int depth_ = 0;
};

// A NUL-terminated name inside [at, end); false when it runs past the end.
bool nameAt(const std::vector<unsigned char>& d, size_t at, size_t end, std::string& name, size_t& after) {
    for (size_t i = at; i < end; ++i)
        if (d[i] == 0) {
            name.assign(reinterpret_cast<const char*>(d.data() + at), i - at);
            after = i + 1;
            return true;
        }
    return false;
}

enum class Check { ok, malformed, tooDeep };

// The 3DS reader takes a cut-off file for a whole one, so its chunk tree is
// checked first: every chunk of the main, editor and keyframer levels must fit
// its parent and the main chunk must span the file. The keyframer's node
// headers are read on the way, for the depth of the hierarchy they make.
Check chunksFit(const std::vector<unsigned char>& d, size_t begin, size_t end, int depth, uint16_t parentId,
                NodeTree& tree) {
    size_t at = begin;
    while (at < end) {
        if (end - at < 6) return Check::malformed;
        uint16_t id = u16(d, at);
        uint32_t length = u32(d, at + 2);
        if (length < 6 || length > end - at) return Check::malformed;
        size_t body = at + 6, bodyEnd = at + length;
        bool nodeChunk = parentId == 0xB000 && id >= 0xB002 && id <= 0xB007;
        if ((depth < 2 && (id == 0x3D3D || id == 0xB000)) || nodeChunk) {
            Check inner = chunksFit(d, body, bodyEnd, depth + 1, id, tree);
            if (inner != Check::ok) return inner;
        } else if (parentId >= 0xB002 && parentId <= 0xB007 && (id == 0xB010 || id == 0xB011)) {
            std::string name;
            size_t after = 0;
            if (!nameAt(d, body, bodyEnd, name, after)) return Check::malformed;
            if (id == 0xB010) {
                if (bodyEnd - after < 6) return Check::malformed;
                tree.header(parentId, name, int16_t(u16(d, after + 4)));
                if (tree.depth() > kMaxHierarchyDepth) return Check::tooDeep;
            } else {
                tree.dummyName(name);
            }
        }
        at = bodyEnd;
    }
    return Check::ok;
}

Check check3ds(const std::vector<unsigned char>& d) {
    if (d.size() < 6 || u16(d, 0) != 0x4D4D || u32(d, 2) != d.size()) return Check::malformed;
    NodeTree tree;
    return chunksFit(d, 6, d.size(), 1, 0x4D4D, tree);
}

bool refuse(const std::string& path, const char* why) {
    std::printf("3D model %s not loaded: %s\n", path.c_str(), why);
    std::fflush(stdout);
    return false;
}

}  // namespace

struct ofx3DModelLoader::Impl {
    std::vector<Vertex> triangles;   // three vertices each, in model units x scale
};

ofx3DModelLoader::ofx3DModelLoader() = default;
ofx3DModelLoader::~ofx3DModelLoader() = default;

bool ofx3DModelLoader::loadModel(const std::string& name, float scale) {
    impl_.reset();
    std::string path = ofToDataPath(name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return refuse(path, "not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse(path, "cannot be read");
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return refuse(path, "empty file");
    std::string extension = path.substr(path.find_last_of('.') + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    bool is3ds = extension == "3ds" || (bytes.size() >= 2 && u16(bytes, 0) == 0x4D4D);
    if (is3ds) {
        Check check = check3ds(bytes);
        if (check == Check::malformed) return refuse(path, "truncated or not a 3DS file");
        if (check == Check::tooDeep) {
            std::printf("3D model %s not loaded: its node hierarchy is more than %d levels deep\n", path.c_str(),
                        kMaxHierarchyDepth);
            std::fflush(stdout);
            return false;
        }
    }

    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(),
                                                       aiProcess_Triangulate | aiProcess_ValidateDataStructure |
                                                           aiProcess_SortByPType,
                                                       extension.c_str());
    if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !scene->mRootNode || scene->mNumMeshes == 0)
        return refuse(path, "not a model it can read");

    auto impl = std::make_unique<Impl>();
    struct Walk {
        const aiScene* scene;
        float scale;
        std::vector<Vertex>& out;
        void node(const aiNode* n, const aiMatrix4x4& parent) {
            aiMatrix4x4 m = parent * n->mTransformation;
            for (unsigned i = 0; i < n->mNumMeshes; ++i) mesh(scene->mMeshes[n->mMeshes[i]], m);
            for (unsigned i = 0; i < n->mNumChildren; ++i) node(n->mChildren[i], m);
        }
        void mesh(const aiMesh* mesh, const aiMatrix4x4& m) {
            aiColor4D colour(0.8f, 0.8f, 0.8f, 1.0f);
            if (mesh->mMaterialIndex < scene->mNumMaterials)
                scene->mMaterials[mesh->mMaterialIndex]->Get(AI_MATKEY_COLOR_DIFFUSE, colour);
            for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
                const aiFace& face = mesh->mFaces[f];
                if (face.mNumIndices != 3) continue;
                for (unsigned k = 0; k < 3; ++k) {
                    unsigned index = face.mIndices[k];
                    if (index >= mesh->mNumVertices) continue;
                    aiVector3D v = m * mesh->mVertices[index];
                    out.push_back({v.x * scale, v.y * scale, v.z * scale, colour.r, colour.g, colour.b, colour.a});
                }
            }
        }
    } walk{scene, scale, impl->triangles};
    // assimp's 3DS reader turns the file's z-up axes to y-up at the root; the
    // object is drawn in its own coordinates, as it was modelled.
    aiMatrix4x4 asStored;
    aiString format;
    if (scene->mMetaData && scene->mMetaData->Get("SourceAsset_Format", format) &&
        std::strstr(format.C_Str(), "3DS"))
        asStored = aiMatrix4x4(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    walk.node(scene->mRootNode, asStored);
    impl->triangles.resize(impl->triangles.size() / 3 * 3);
    if (impl->triangles.empty()) return refuse(path, "no triangles");
    impl_ = std::move(impl);
    return true;
}

bool ofx3DModelLoader::isLoaded() const { return impl_ != nullptr; }

namespace {

double determinant4(const double* a) {
    // column-major 4 x 4, by cofactors along the first column
    auto m = [&](int r, int c) { return a[c * 4 + r]; };
    auto det3 = [&](int r0, int r1, int r2, int c0, int c1, int c2) {
        return m(r0, c0) * (m(r1, c1) * m(r2, c2) - m(r1, c2) * m(r2, c1)) -
               m(r0, c1) * (m(r1, c0) * m(r2, c2) - m(r1, c2) * m(r2, c0)) +
               m(r0, c2) * (m(r1, c0) * m(r2, c1) - m(r1, c1) * m(r2, c0));
    };
    return m(0, 0) * det3(1, 2, 3, 1, 2, 3) - m(1, 0) * det3(0, 2, 3, 1, 2, 3) + m(2, 0) * det3(0, 1, 3, 1, 2, 3) -
           m(3, 0) * det3(0, 1, 2, 1, 2, 3);
}

}  // namespace

void ofx3DModelLoader::draw() {
    if (!impl_) return;
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    GLdouble modelview[16], projection[16], combined[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += projection[k * 4 + r] * modelview[c * 4 + k];
            combined[c * 4 + r] = sum;
        }
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    // A mirrored transformation (the screen's y-down one) turns the faces'
    // winding, so the front faces are picked from its orientation.
    glFrontFace(determinant4(combined) > 0 ? GL_CW : GL_CCW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    if (depthBits > 0) {
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
    }
    glBegin(GL_TRIANGLES);
    for (const Vertex& v : impl_->triangles) {
        glColor4f(v.r, v.g, v.b, v.a * current[3]);
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
    glPopAttrib();
    glColor4fv(current);
}
