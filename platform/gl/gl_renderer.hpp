#pragma once
// The renderer on OpenGL 3.3 core or OpenGL ES 3.0 (through libepoxy): forward shading with an
// ambient term and up to eight lights per object chosen from all lights of the frame (each
// light only on the layers of its mask), soft shadows from the first shadow-casting directional
// light, camera-facing labels, blended effects after opaque geometry, and a screen-space pass
// for pictures, widgets and text. It needs a current GL context for its whole life.
//
// Steady-state frames reuse their buffers: drawing a scene whose nodes did not change allocates
// nothing.
#include <memory>

#include "platform/renderer.hpp"

namespace skyrace::platform::gl {

struct GlRendererOptions {
    int shadowMapSize = 1024;  // 0: no shadows
};

class GlRenderer final : public Renderer {
  public:
    /// Compiles the shaders; returns null (and logs why) when the context cannot run them.
    [[nodiscard]] static std::unique_ptr<GlRenderer> Create(GlRendererOptions options = {});
    ~GlRenderer() override;

    void SetShape(int id, const MeshData& mesh, ShapeOptions options = {}) override;
    void SetMaterial(int id, const Material& material) override;
    [[nodiscard]] Material* FindMaterial(int id) override;
    void SetTexture(int id, const Image& image) override;
    void SetGlyphSource(GlyphSource* glyphs) override;

    void BeginFrame(int width, int height) override;
    void DrawScene(Node& root, const Camera& camera, const Environment& environment,
                   bool clear) override;
    void DrawUI(Node& uiRoot) override;
    void EndFrame() override;
    [[nodiscard]] Image ReadPixels() override;
    void Finish() override;
    [[nodiscard]] RenderStats stats() const override;

    /// Whether the context is OpenGL ES (the shaders then carry the ES version line).
    [[nodiscard]] bool gles() const;
    /// Width in pixels of a label's text at `fontSize` pixels (0 without a font).
    [[nodiscard]] int MeasureText(std::string_view text, int pixelSize);

    struct Impl;

  private:
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace skyrace::platform::gl
