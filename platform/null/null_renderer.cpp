/*
 * Records only what callers can ask back: shape and picture ids, whole materials, the frame size
 * and count.
 */
#include "platform/null/null_renderer.hpp"

namespace skyrace::platform {

void NullRenderer::SetShape(int id, const MeshData&, ShapeOptions) {
    shapes_.insert(id);
}

void NullRenderer::SetMaterial(int id, const Material& material) {
    materials_[id] = material;
}

// The pointer leads into the map, so edits through it change the stored material.
Material* NullRenderer::FindMaterial(int id) {
    const auto found = materials_.find(id);
    return found == materials_.end() ? nullptr : &found->second;
}

void NullRenderer::SetTexture(int id, const Image& image) {
    if (!image.empty()) textures_.insert(id);
}

void NullRenderer::BeginFrame(int width, int height) {
    width_ = width;
    height_ = height;
    ++frames_;
}

}  // namespace skyrace::platform
