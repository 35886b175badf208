#pragma once
// A renderer that draws nothing: it keeps the shape, material and picture tables the art code
// fills and counts frames, so that scenes and their widgets can be built, laid out and "drawn"
// without a GL context (tests of the presentation and the HUD, tools without a screen).
#include <map>
#include <set>

#include "platform/renderer.hpp"

namespace skyrace::platform {

class NullRenderer final : public Renderer {
  public:
    void SetShape(int id, const MeshData& mesh, ShapeOptions options = {}) override;
    void SetMaterial(int id, const Material& material) override;
    [[nodiscard]] Material* FindMaterial(int id) override;
    void SetTexture(int id, const Image& image) override;
    void SetGlyphSource(GlyphSource* glyphs) override { glyphs_ = glyphs; }

    void BeginFrame(int width, int height) override;
    void DrawScene(Node&, const Camera&, const Environment&, bool) override {}
    void DrawUI(Node&) override {}

    /// A picture of the frame's size, all zero: nothing was drawn.
    [[nodiscard]] Image ReadPixels() override { return Image(width_, height_); }
    void Finish() override {}
    [[nodiscard]] RenderStats stats() const override { return {}; }

    [[nodiscard]] bool HasShape(int id) const { return shapes_.contains(id); }
    [[nodiscard]] bool HasTexture(int id) const { return textures_.contains(id); }
    [[nodiscard]] GlyphSource* glyphSource() const { return glyphs_; }
    /// Frames begun so far.
    [[nodiscard]] int frames() const { return frames_; }

  private:
    std::set<int> shapes_;
    std::map<int, Material> materials_;
    std::set<int> textures_;
    GlyphSource* glyphs_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int frames_ = 0;
};

}  // namespace skyrace::platform
