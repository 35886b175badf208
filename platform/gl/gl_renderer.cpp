/*
 * Draws a tree of scene nodes and a tree of widgets with OpenGL or OpenGL ES. Shapes, materials
 * and textures are stored in tables by caller-chosen ids, and nodes refer to them by those ids. A
 * frame starts with BeginFrame, which fixes the size and resets the statistics; DrawScene then
 * gathers lights and objects from the nodes, refreshes the shadow map if needed, and draws opaque
 * objects, background and blended objects in that order. DrawUI goes on top of it, queueing quads
 * that are sent in batches sharing one mode and texture. All calls need the GL context current,
 * and they share its state, so each pass sets what it depends on.
 */
#include "platform/gl/gl_renderer.hpp"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gl/shaders.hpp"
#include "platform/log.hpp"
#include "platform/text.hpp"
#include "platform/widgets.hpp"

namespace skyrace::platform::gl {

namespace {

// A light as the shader receives it. The w parts carry scalars: the type (0 directional, 1 point,
// 2 spot), the range, and the cosine of the half angle. In `extra`, x is the cosine of the inner
// cone and y is 1 for the light that owns the shadow map.
struct LightData {
    glm::vec4 positionType;
    glm::vec4 colourRange;
    glm::vec4 directionCone;
    glm::vec4 extra;
};
static_assert(sizeof(LightData) == 64);

// `centre` and `radius` are the bounding sphere in the mesh's own space; CollectScene moves it
// into the world. A `count` of 0 marks an id that has no drawable mesh.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
    ShapeOptions options;
};

struct GpuTexture {
    GLuint id = 0;
    int width = 0, height = 0;
};

// One object to draw in the current DrawScene call. The sphere is in world space, and `shape` has
// already been checked against the mesh table, so the draw passes index with it directly.
struct DrawItem {
    glm::mat4 model;
    glm::vec4 tint;
    glm::vec3 centre;
    float radius;
    float depth;
    int shape;
    int material;
    Layer layer;
};

// The shader's data plus what SelectLights needs on the CPU. Here `range` is the light's own
// value, while the copy in `data` is kept at 0.01 or more.
struct LightItem {
    LightData data;
    glm::vec3 position;
    float range;
    float intensity;
    std::uint32_t mask;
    bool directional;
    bool spot;
    float sinHalf, cosHalf;  // of the spot's half angle
};

/// Whether a spot light's cone reaches an object's bounding sphere.
bool InCone(const LightItem& l, const DrawItem& item) {
    // Example: with a half angle of 30 degrees, a centre 10 along the axis and 8 to the side lies
    // 8 * 0.866 - 10 * 0.5 = 1.93 outside the cone, so a radius of 2 is reached and a radius of 1
    // is not. Behind the apex the result is at most the true distance, so the test may accept too
    // much there but does not drop a lit object.
    const glm::vec3 v = item.centre - l.position;
    const glm::vec3 axis(l.data.directionCone);
    const float along = glm::dot(v, axis);
    // Rounding can make the difference slightly negative when the centre lies on the axis, hence
    // the floor before the root.
    const float across = std::sqrt(std::max(glm::dot(v, v) - along * along, 0.0f));
    // Distance from the sphere's centre to the cone's surface, measured at right angles to it.
    return across * l.cosHalf - along * l.sinHalf <= item.radius;
}

struct FlatVertex {
    glm::vec2 position;
    glm::vec2 uv;
    glm::vec4 colour;
};

// Position of a glyph in the atlas and its metrics in pixels. `left` and `top` are measured from
// the pen position on the baseline, and `advance` moves the pen to the next glyph.
struct GlyphEntry {
    glm::vec2 uvMin, uvMax;
    int width, height, left, top, advance;
};

// Returns 0 after logging when the source does not compile. The version line has to come first in
// GLSL, so the defines go between it and the source.
GLuint Compile(GLenum kind, const char* source, bool es, const std::string& defines) {
    const std::string header =
        es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
           : "#version 330 core\n";
    const std::string full = header + defines + source;
    const char* text = full.c_str();
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        LogError("shader compile failed: {}", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint Link(const char* vertex, const char* fragment, bool es, const std::string& defines = {}) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, es, defines);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, es, defines);
    if (vs == 0 || fs == 0) return 0;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A deleted shader lives on while it is attached, so from here the program alone keeps the two
    // alive and deleting it frees them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        LogError("shader link failed: {}", log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

/// The picture at half the size (at least 1 x 1), each pixel the mean of up to 2 x 2.
Image HalfSize(const Image& src) {
    Image out(std::max(src.width / 2, 1), std::max(src.height / 2, 1));
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0, count = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        // The clamp matters once a side is down to 1: for a 1 x 8 picture both
                        // columns read column 0, which therefore counts twice in the mean.
                        const int sx = std::min(2 * x + dx, src.width - 1);
                        const int sy = std::min(2 * y + dy, src.height - 1);
                        sum += src.pixels[(static_cast<std::size_t>(sy) * src.width + sx) * 4 + c];
                        ++count;
                    }
                }
                // Adding half the count rounds to nearest: samples 10, 11, 11 and 11 give (43 + 2)
                // / 4 = 11, where plain division would give 10.
                out.pixels[(static_cast<std::size_t>(y) * out.width + x) * 4 + c] =
                    static_cast<std::uint8_t>((sum + count / 2) / count);
            }
        }
    }
    return out;
}

// Finds the entry for an id, growing the table with default entries up to it; null for a negative
// id. Growth moves the table, so the pointer must not be kept across another call on the same
// table.
template <class T>
T* Slot(std::vector<T>& table, int id) {
    if (id < 0) return nullptr;
    if (static_cast<std::size_t>(id) >= table.size())
        table.resize(static_cast<std::size_t>(id) + 1);
    return &table[static_cast<std::size_t>(id)];
}

}  // namespace

// Everything the renderer owns, including its GL objects, which the destructor deletes; the
// context must still be current then.
struct GlRenderer::Impl {
    GlRendererOptions options;
    bool es = false;

    /// One compiled variant of the lit shader and its uniform locations.
    struct LitProgram {
        // 0 until the variant has been compiled by Lit.
        GLuint id = 0;
        GLint model, normalMatrix, viewProjection, shadowMatrix, lightPosition, lightColour,
            lightDirection, lightExtra, ambient, cameraPosition, colour, emission, specular,
            shininess, textureOffset, texture, shadowMap, shadowTexel;
        // DrawScene raises sceneCalls before it draws, so the first call is number 1 and a fresh
        // program with 0 here is never taken as up to date.
        std::uint64_t frameSet = 0;  // the DrawScene call whose view uniforms it holds
    };
    // Variant index: specular * 40 + light slots (0: 0, 1: 1, 2: 2, 3: 4, 4: 8) * 8 +
    // shadowed * 4 + textured * 2 + unlit.
    static constexpr int kVariants = 2 * 5 * 8;
    // Indexed by the variant number. For example 20 is 0 * 40 + 2 * 8 + 4: no specular, two light
    // slots, shadowed, neither textured nor unlit.
    std::array<LitProgram, kVariants> litPrograms{};
    std::uint64_t sceneCalls = 0;
    // The camera and environment belong to the caller of DrawScene and are read by UseLit; they
    // are valid only during that call.
    const Camera* frameCamera = nullptr;
    const Environment* frameEnvironment = nullptr;
    glm::mat4 frameViewProjection{1.0f};
    GLuint shadow = 0, flat = 0;
    GLint shadowModel = -1, shadowViewProjection = -1;
    GLint flatProjection = -1, flatTexture = -1, flatMode = -1, flatDepth = -1;

    std::vector<GpuMesh> meshes;
    std::vector<Material> materials;
    // Parallel to `materials`: 1 where SetMaterial has stored something, 0 for the gaps that
    // growing the table left.
    std::vector<std::uint8_t> hasMaterial;
    std::vector<GpuTexture> textures;

    std::vector<LightItem> lights;
    std::vector<DrawItem> opaque, blended;

    GLuint shadowFbo = 0, shadowTexture = 0;
    glm::mat4 shadowMatrix{1.0f};
    // Index into `lights`, or -1 when no light casts shadows in this call.
    int shadowLight = -1;
    // These four describe what the shadow texture now holds. They outlive a DrawScene call, so
    // that RenderShadowMap can tell whether the picture still fits.
    bool shadowValid = false;
    int shadowCasters = 0;
    double shadowSignature = 0.0;

    GLuint flatVao = 0, flatVbo = 0;
    // Size of the vertex buffer in bytes; FlushFlat makes it grow and nothing makes it shrink.
    std::size_t flatCapacity = 0;
    std::vector<FlatVertex> flatVertices;
    // Mode and texture shared by all quads in `flatVertices`; FlatQuad sends the batch before
    // changing either.
    int flatBatchMode = 0;
    GLuint flatBatchTexture = 0;

    GlyphSource* glyphs = nullptr;
    GLuint atlas = 0;
    static constexpr int kAtlasSize = 512;
    // The atlas is filled in rows from the top: the next glyph goes to (shelfX, shelfY), and
    // shelfHeight is the tallest glyph of the current row, which sets where the next row starts.
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    // The key holds the pixel size in the upper 32 bits and the code point in the lower, so each
    // size of a character has its own entry.
    std::unordered_map<std::uint64_t, GlyphEntry> glyphCache;
    GlyphBitmap scratch;

    int width = 1, height = 1;
    RenderStats stats;

    ~Impl();
    bool Init();
    /// The lit shader variant, compiled on first use; null when it does not compile.
    LitProgram* Lit(int variant);
    void UseLit(LitProgram& p);
    void CollectScene(Node& node, const glm::mat4& parent, const Camera& camera,
                      const glm::quat& cameraRotation);
    void CollectLight(const Light& light, const glm::mat4& world);
    void SelectLights(const DrawItem& item, GLint* indices, int& count) const;
    void DrawItems(const std::vector<DrawItem>& items);
    void RenderShadowMap(const Environment& environment);
    void DrawBackground(const Environment& environment);

    void FlatQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 colour,
                  int mode, GLuint texture);
    void FlushFlat();
    const GlyphEntry* Glyph(char32_t cp, int pixelSize);
    int TextWidth(std::string_view text, std::size_t begin, std::size_t end, int pixelSize);
    void DrawText(const UILabel& label);
    void DrawWidgets(Node& node);
    // Gives 0 for an unknown or never loaded id, which callers take to mean "draw without a
    // texture".
    GLuint TextureId(int id) const {
        if (id < 0 || static_cast<std::size_t>(id) >= textures.size()) return 0;
        return textures[static_cast<std::size_t>(id)].id;
    }
};

// GL ignores the name 0 in its delete calls, so this also works on an object whose Init stopped
// half way and on variants that were never compiled.
GlRenderer::Impl::~Impl() {
    for (GpuMesh& m : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (GpuTexture& t : textures)
        glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &atlas);
    glDeleteTextures(1, &shadowTexture);
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteBuffers(1, &flatVbo);
    glDeleteVertexArrays(1, &flatVao);
    for (LitProgram& p : litPrograms)
        glDeleteProgram(p.id);
    glDeleteProgram(shadow);
    glDeleteProgram(flat);
}

bool GlRenderer::Impl::Init() {
    // Must be known before the first Link, since it picks the GLSL header.
    es = !epoxy_is_desktop_gl();
    // The version comes as major * 10 + minor, so 3.3 reads as 33.
    if (epoxy_gl_version() < (es ? 30 : 33)) {
        LogError("OpenGL {} found; the game needs OpenGL 3.3 or OpenGL ES 3.0", epoxy_gl_version());
        return false;
    }
    shadow = Link(kShadowVertex, kShadowFragment, es);
    flat = Link(kFlatVertex, kFlatFragment, es);
    // The board's tiles need this variant first; compiling it here also proves the source.
    if (shadow == 0 || flat == 0 || Lit(2 * 8 + 4) == nullptr) return false;

    shadowModel = glGetUniformLocation(shadow, "uModel");
    shadowViewProjection = glGetUniformLocation(shadow, "uViewProjection");
    flatProjection = glGetUniformLocation(flat, "uProjection");
    flatTexture = glGetUniformLocation(flat, "uTexture");
    flatMode = glGetUniformLocation(flat, "uMode");
    flatDepth = glGetUniformLocation(flat, "uDepth");

    // Sampler units are stored in the program, so setting this once is enough; FlushFlat binds its
    // texture to unit 0 to match.
    glUseProgram(flat);
    glUniform1i(flatTexture, 0);

    if (options.shadowMapSize > 0) {
        glGenTextures(1, &shadowTexture);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        // 16 bits of depth resolve the fitted light volume far finer than the depth bias, at
        // two bytes a texel instead of four.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, options.shadowMapSize,
                     options.shadowMapSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With comparison on, a lookup returns whether the reference depth is at or in front of
        // the stored one, not the depth itself, and linear filtering lets neighbouring results
        // blend.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture,
                               0);
        // There is no colour attachment, so drawing and reading colour are turned off; otherwise
        // desktop GL may call the framebuffer incomplete.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            LogError("shadow map framebuffer incomplete; drawing without shadows");
            // A size of 0 is the switch for shadows: CollectLight then picks no shadow light, and
            // the shadow pass is not reached.
            options.shadowMapSize = 0;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    glGenVertexArrays(1, &flatVao);
    glGenBuffers(1, &flatVbo);
    // The vertex array remembers the buffer bound at each glVertexAttribPointer call. FlushFlat
    // later resizes that same buffer object, so this layout stays valid.
    glBindVertexArray(flatVao);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(FlatVertex),
                          reinterpret_cast<void*>(offsetof(FlatVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FlatVertex),
                          reinterpret_cast<void*>(offsetof(FlatVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(FlatVertex),
                          reinterpret_cast<void*>(offsetof(FlatVertex, colour)));
    glBindVertexArray(0);
    // Room for 2048 quads of six vertices; FlushFlat takes this capacity as the first size of the
    // vertex buffer.
    flatVertices.reserve(6 * 2048);

    glGenTextures(1, &atlas);
    glBindTexture(GL_TEXTURE_2D, atlas);
    // Cleared to zero so that the gaps between glyphs count as empty when linear filtering reads
    // past a glyph's edge.
    std::vector<std::uint8_t> zero(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 zero.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glyphCache.reserve(512);

    opaque.reserve(512);
    blended.reserve(128);
    lights.reserve(kMaxLights);
    return true;
}

// Needs a current GL context. Null means that the GL version is too old or a required shader did
// not build; the log has the reason.
std::unique_ptr<GlRenderer> GlRenderer::Create(GlRendererOptions options) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    if (!impl->Init()) return nullptr;
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlRenderer::~GlRenderer() = default;

// Using an id again replaces its mesh in the same GL objects, so nodes that refer to the id show
// the new one. A negative id is ignored.
void GlRenderer::SetShape(int id, const MeshData& mesh, ShapeOptions options) {
    GpuMesh* m = Slot(impl_->meshes, id);
    if (m == nullptr) return;
    if (m->vao == 0) {
        glGenVertexArrays(1, &m->vao);
        glGenBuffers(1, &m->vbo);
        glGenBuffers(1, &m->ibo);
    }
    glBindVertexArray(m->vao);
    glBindBuffer(GL_ARRAY_BUFFER, m->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is part of the vertex array, so it must happen while that array is
    // bound; drawing then needs the array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, paint)));
    glBindVertexArray(0);
    m->count = static_cast<GLsizei>(mesh.indices.size());
    // The sphere encloses the mesh's bounding box: a box of 2 x 2 x 1 has a diagonal of 3, hence a
    // radius of 1.5. Culling of lights, sorting and the shadow fit all rest on it.
    const glm::vec3 lo = mesh.Min(), hi = mesh.Max();
    m->centre = (lo + hi) * 0.5f;
    m->radius = glm::length(hi - lo) * 0.5f;
    m->options = options;
}

// Both tables are grown to the id, `materials` first, so an index inside `hasMaterial` is also
// valid in `materials`.
void GlRenderer::SetMaterial(int id, const Material& material) {
    if (Material* m = Slot(impl_->materials, id)) {
        *m = material;
        *Slot(impl_->hasMaterial, id) = 1;
    }
}

// Null for an id that was never set. The pointer goes into the table and is lost when SetMaterial
// adds a higher id; changes made through it show in the next DrawScene, which looks materials up
// by id.
Material* GlRenderer::FindMaterial(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= impl_->hasMaterial.size() ||
        impl_->hasMaterial[static_cast<std::size_t>(id)] == 0) {
        return nullptr;
    }
    return &impl_->materials[static_cast<std::size_t>(id)];
}

// An empty picture or a negative id changes nothing. Loading an id again keeps its GL texture and
// replaces the contents.
void GlRenderer::SetTexture(int id, const Image& image) {
    GpuTexture* t = Slot(impl_->textures, id);
    if (t == nullptr || image.empty()) return;
    if (t->id == 0) glGenTextures(1, &t->id);
    glBindTexture(GL_TEXTURE_2D, t->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows go up as stored, top row first, so texture v = 0 is the picture's top edge: meshes
    // and screen quads give v = 0 to their top.
    // Mipmaps are made here by halving (a 2 x 2 box filter): the software renderer makes them
    // far more slowly itself.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.pixels.data());
    Image level = image;
    // Goes on until both sides are 1, as in 8 x 2, 4 x 1, 2 x 1, 1 x 1. The mipmapped filter set
    // below needs this whole chain, because GL treats a texture with a missing level as
    // incomplete.
    for (int n = 1; level.width > 1 || level.height > 1; ++n) {
        level = HalfSize(level);
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, level.width, level.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, level.pixels.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    t->width = image.width;
    t->height = image.height;
}

// The source is not owned and must outlive its use here. Cached glyphs come from the former
// source, so they are dropped and the atlas is filled from its start again.
void GlRenderer::SetGlyphSource(GlyphSource* glyphs) {
    impl_->glyphs = glyphs;
    impl_->glyphCache.clear();
    impl_->shelfX = impl_->shelfY = impl_->shelfHeight = 0;
}

// Sizes below 1, as from a minimised window, become 1 so that later divisions and pixel buffers
// stay valid.
void GlRenderer::BeginFrame(int width, int height) {
    impl_->width = std::max(width, 1);
    impl_->height = std::max(height, 1);
    impl_->stats = {};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, impl_->width, impl_->height);
    // glClear obeys both the scissor box and the depth mask, so they are reset before it.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Hands the commands to the driver without waiting for them and does not present the picture.
void GlRenderer::EndFrame() {
    glFlush();
}

void GlRenderer::Impl::CollectLight(const Light& light, const glm::mat4& world) {
    // Lights past kMaxLights are dropped in the order the tree is walked, not by strength.
    if (lights.size() >= static_cast<std::size_t>(kMaxLights) || !light.Shining()) return;
    LightItem item{};
    const glm::vec3 position(world[3]);
    // A light shines along its node's z axis; the axis is normalised because the node's scale
    // stretches the matrix column.
    const glm::vec3 forward = glm::normalize(glm::vec3(world[2]));
    const int type = light.type == LightType::Directional ? 0
                     : light.type == LightType::Point     ? 1
                                                          : 2;
    // The clamp keeps the half angle below 90 degrees, where its cosine is positive. A spot angle
    // of 60 gives a half angle of 30 and a cosine of 0.866; the inner cone at three quarters of
    // it, 22.5 degrees, has 0.924.
    const float halfAngle = glm::radians(std::clamp(light.spotAngle, 1.0f, 179.0f) * 0.5f);
    item.data.positionType = glm::vec4(position, static_cast<float>(type));
    item.data.colourRange = glm::vec4(light.colour * light.intensity, std::max(light.range, 0.01f));
    item.data.directionCone = glm::vec4(forward, std::cos(halfAngle));
    item.data.extra = glm::vec4(std::cos(halfAngle * 0.75f), 0.0f, 0.0f, 0.0f);
    item.position = position;
    item.range = light.range;
    item.intensity = light.intensity;
    item.mask = light.cullingMask;
    item.directional = type == 0;
    item.spot = type == 2;
    item.sinHalf = std::sin(halfAngle);
    item.cosHalf = std::cos(halfAngle);
    // The first directional light that wants shadows gets the only shadow map. Its index is taken
    // before push_back, when the size of the list is the place it is about to get.
    if (item.directional && light.shadows && shadowLight < 0 && options.shadowMapSize > 0) {
        shadowLight = static_cast<int>(lights.size());
        item.data.extra.y = 1.0f;
    }
    lights.push_back(item);
}

// Walks the tree parents first, because a node's world matrix is its parent's times its own. An
// inactive node or one on the UI layer ends the walk for its whole subtree, lights included.
void GlRenderer::Impl::CollectScene(Node& node, const glm::mat4& parent, const Camera& camera,
                                    const glm::quat& cameraRotation) {
    if (!node.activeSelf() || node.layer() == Layer::UI) return;
    const glm::mat4 world = parent * node.LocalMatrix();
    // Lights are gathered before the camera's mask is looked at, so a light on a layer that the
    // camera does not draw still lights the scene.
    for (const auto& b : node.behaviours()) {
        if (const auto* light = dynamic_cast<const Light*>(b.get())) CollectLight(*light, world);
    }
    const int shape = node.render.shape;
    if (shape >= 0 && static_cast<std::size_t>(shape) < meshes.size() &&
        meshes[static_cast<std::size_t>(shape)].count > 0 &&
        (camera.cullingMask & LayerBit(node.layer())) != 0) {
        const GpuMesh& mesh = meshes[static_cast<std::size_t>(shape)];
        DrawItem item{};
        item.model = world;
        // A billboard keeps its place and scale but takes the camera's rotation in place of its
        // own. The lengths of the matrix columns are the scale along each axis.
        if (mesh.options.billboard) {
            const glm::vec3 scale(glm::length(glm::vec3(world[0])),
                                  glm::length(glm::vec3(world[1])),
                                  glm::length(glm::vec3(world[2])));
            item.model = glm::translate(glm::mat4(1.0f), glm::vec3(world[3])) *
                         glm::mat4_cast(cameraRotation) * glm::scale(glm::mat4(1.0f), scale);
        }
        item.tint = node.render.tint;
        item.shape = shape;
        // The node's own material wins; a negative one falls back to the material set with the
        // shape.
        item.material = node.render.material >= 0 ? node.render.material : mesh.options.material;
        item.layer = node.layer();
        item.centre = glm::vec3(item.model * glm::vec4(mesh.centre, 1.0f));
        // Under uneven scale the largest axis is used, so the sphere still encloses the object:
        // scale (1, 3, 1) turns a radius of 0.5 into 1.5.
        const float maxScale =
            std::max({glm::length(glm::vec3(item.model[0])), glm::length(glm::vec3(item.model[1])),
                      glm::length(glm::vec3(item.model[2]))});
        item.radius = mesh.radius * maxScale;
        item.depth = camera.WorldToScreenPoint(item.centre).z;
        const Material* m = item.material >= 0 &&
                                    static_cast<std::size_t>(item.material) < hasMaterial.size() &&
                                    hasMaterial[static_cast<std::size_t>(item.material)] != 0
                                ? &materials[static_cast<std::size_t>(item.material)]
                                : nullptr;
        // A tint that is even slightly transparent moves an object with an opaque material to the
        // blended pass, so fading through the tint needs no change of material. The margin below 1
        // absorbs rounding at the end of a fade.
        const bool isBlended =
            (m != nullptr && m->blend != BlendMode::Opaque) || item.tint.a < 0.999f;
        (isBlended ? blended : opaque).push_back(item);
    }
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        CollectScene(node.child(i), world, camera, cameraRotation);
    }
}

// Fills `indices` with positions in `lights`, strongest first, and sets `count`. The list is kept
// sorted by insertion while the lights are scanned, so nothing is allocated per object.
void GlRenderer::Impl::SelectLights(const DrawItem& item, GLint* indices, int& count) const {
    // Keeps the kLightsPerDraw strongest lights that reach the object, directional ones first.
    float score[kLightsPerDraw];
    count = 0;
    const std::uint32_t bit = LayerBit(item.layer);
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const LightItem& l = lights[i];
        if ((l.mask & bit) == 0) continue;
        float s;
        if (l.directional) {
            // Directional lights have no distance to fall off with; the large base puts them ahead
            // of local lights.
            s = 1e9f + l.intensity;
        } else {
            // Distance from the light to the surface of the object's sphere, negative when the
            // light is inside. With intensity 2, range 10, a centre 6 away and radius 1, it is 5
            // and the score is 2 * (1 - 5 / 10) = 1.
            const float d = glm::length(l.position - item.centre) - item.radius;
            if (d > l.range) continue;
            if (l.spot && !InCone(l, item)) continue;
            s = l.intensity * (1.0f - std::max(d, 0.0f) / std::max(l.range, 1e-3f));
        }
        int slot = count;
        // With the list full, a new light must beat the weakest one, whose place it then takes.
        if (count == kLightsPerDraw) {
            if (s <= score[kLightsPerDraw - 1]) continue;
            slot = kLightsPerDraw - 1;
        } else {
            ++count;
        }
        // Moves weaker entries back by one until the new score fits. The strict comparison leaves
        // the earlier light in front on a tie.
        while (slot > 0 && score[slot - 1] < s) {
            score[slot] = score[slot - 1];
            indices[slot] = indices[slot - 1];
            --slot;
        }
        score[slot] = s;
        indices[slot] = static_cast<GLint>(i);
    }
}

// Turns a variant number back into shader defines. Because 40 is a multiple of 8, the lowest three
// bits hold the flags whether or not specular is on: 74 is 40 + 4 * 8 + 2, so specular, eight
// light slots and textured.
GlRenderer::Impl::LitProgram* GlRenderer::Impl::Lit(int variant) {
    LitProgram& p = litPrograms[static_cast<std::size_t>(variant)];
    if (p.id != 0) return &p;
    static constexpr int kSlots[5] = {0, 1, 2, 4, 8};
    const std::string defines = "#define SPECULAR " + std::to_string(variant / 40) +
                                "\n#define LIGHTS " + std::to_string(kSlots[variant % 40 / 8]) +
                                "\n#define SHADOWED " + std::to_string((variant >> 2) & 1) +
                                "\n#define TEXTURED " + std::to_string((variant >> 1) & 1) +
                                "\n#define UNLIT " + std::to_string(variant & 1) + "\n";
    p.id = Link(kLitVertex, kLitFragment, es, defines);
    if (p.id == 0) return nullptr;
    // A uniform that a variant does not use has location -1, which the glUniform calls ignore, so
    // DrawItems can set all of them without asking which variant it has.
    auto loc = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.model = loc("uModel");
    p.normalMatrix = loc("uNormalMatrix");
    p.viewProjection = loc("uViewProjection");
    p.shadowMatrix = loc("uShadowMatrix");
    p.lightPosition = loc("uLightPosition");
    p.lightColour = loc("uLightColour");
    p.lightDirection = loc("uLightDirection");
    p.lightExtra = loc("uLightExtra");
    p.ambient = loc("uAmbient");
    p.cameraPosition = loc("uCameraPosition");
    p.colour = loc("uColour");
    p.emission = loc("uEmission");
    p.specular = loc("uSpecular");
    p.shininess = loc("uShininess");
    p.textureOffset = loc("uTextureOffset");
    p.texture = loc("uTexture");
    p.shadowMap = loc("uShadowMap");
    p.shadowTexel = loc("uShadowTexel");
    // Samplers are tied to their units once: the material's texture to 0, the shadow map to 1,
    // where DrawScene binds it. This leaves the new program in use, so callers still go through
    // UseLit.
    glUseProgram(p.id);
    glUniform1i(p.texture, 0);
    glUniform1i(p.shadowMap, 1);
    return &p;
}

void GlRenderer::Impl::UseLit(LitProgram& p) {
    glUseProgram(p.id);
    // Uniform values stay with their program, so switching back to a variant within the same
    // DrawScene call needs no new upload.
    if (p.frameSet == sceneCalls) return;
    // The view's uniforms, once per DrawScene call and variant.
    p.frameSet = sceneCalls;
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(frameViewProjection));
    glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
    glUniform3fv(p.ambient, 1, glm::value_ptr(frameEnvironment->ambient));
    const glm::vec3 eye = frameCamera->node().WorldPosition();
    glUniform3fv(p.cameraPosition, 1, glm::value_ptr(eye));
    // Width of one shadow map texel in texture coordinates, for example 1 / 1024.
    glUniform1f(p.shadowTexel, options.shadowMapSize > 0 ? 1.0f / options.shadowMapSize : 0.0f);
}

// Draws the items in the order given; DrawScene sorts them first. Depth writing and blending on or
// off are the caller's choice, while culling and the blend function are set here for each item.
void GlRenderer::Impl::DrawItems(const std::vector<DrawItem>& items) {
    static const Material kDefault{};
    // Slot counts by index, the same table as in Lit. Five to eight lights use the last entry; a
    // larger kLightsPerDraw would need a further entry in both tables and more variants.
    static constexpr int kSlots[5] = {0, 1, 2, 4, 8};
    // Starts as null in each call, because the shadow or background pass may have left another
    // program in use.
    LitProgram* current = nullptr;
    for (const DrawItem& item : items) {
        const GpuMesh& mesh = meshes[static_cast<std::size_t>(item.shape)];
        const Material* found =
            item.material >= 0 && static_cast<std::size_t>(item.material) < hasMaterial.size() &&
                    hasMaterial[static_cast<std::size_t>(item.material)] != 0
                ? &materials[static_cast<std::size_t>(item.material)]
                : nullptr;
        const Material& m = found != nullptr ? *found : kDefault;
        GLint indices[kLightsPerDraw] = {};
        int count = 0;
        if (!m.unlit) SelectLights(item, indices, count);
        // The shadowed variant is taken only when the shadow light's mask includes the object's
        // layer, for otherwise that light does not shine on it.
        const bool shadowed =
            !m.unlit && shadowLight >= 0 &&
            (lights[static_cast<std::size_t>(shadowLight)].mask & LayerBit(item.layer)) != 0;
        const GLuint texture = TextureId(m.texture);
        // One and two lights share a variant: one compile less for the first frame costs less
        // than the idle slot's shading.
        const int slots = count == 0 ? 0 : count <= 2 ? 2 : count <= 4 ? 3 : 4;
        // Without a light there is no highlight to compute, so the cheaper variant will do.
        const bool specular = !m.unlit && count > 0 && m.specular > 0.0f;
        const int variant = (specular ? 40 : 0) + slots * 8 + (shadowed ? 4 : 0) +
                            (texture != 0 ? 2 : 0) + (m.unlit ? 1 : 0);
        LitProgram* p = Lit(variant);
        if (p == nullptr) continue;
        if (p != current) {
            UseLit(*p);
            current = p;
        }
        if (count > 0) {
            // This draw's lights, padded with dark ones up to the variant's slot count.
            glm::vec4 data[4][kLightsPerDraw] = {};
            // The lights are turned from one record each into one array per field, which is how
            // the uniforms are declared and uploaded.
            for (int i = 0; i < count; ++i) {
                const LightData& l = lights[static_cast<std::size_t>(indices[i])].data;
                data[0][i] = l.positionType;
                data[1][i] = l.colourRange;
                data[2][i] = l.directionCone;
                data[3][i] = l.extra;
            }
            // A black light adds nothing, so unused slots need no test in the shader; its range is
            // 1, not 0.
            for (int i = count; i < kSlots[slots]; ++i)
                data[1][i] = glm::vec4(0, 0, 0, 1);
            const GLsizei n = kSlots[slots];
            glUniform4fv(p->lightPosition, n, glm::value_ptr(data[0][0]));
            glUniform4fv(p->lightColour, n, glm::value_ptr(data[1][0]));
            glUniform4fv(p->lightDirection, n, glm::value_ptr(data[2][0]));
            glUniform4fv(p->lightExtra, n, glm::value_ptr(data[3][0]));
        }
        // The inverse transpose keeps normals at right angles to their surface when the scale is
        // uneven, where the model matrix itself would tilt them.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glUniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(item.model));
        glUniformMatrix3fv(p->normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        const glm::vec4 colour = m.colour * item.tint;
        glUniform4fv(p->colour, 1, glm::value_ptr(colour));
        glUniform3fv(p->emission, 1, glm::value_ptr(m.emission));
        glUniform1f(p->specular, m.specular);
        glUniform1f(p->shininess, std::max(m.shininess, 1.0f));
        glUniform2fv(p->textureOffset, 1, glm::value_ptr(m.textureOffset));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        // GL keeps this setting from one draw to the next, so both cases have to be set.
        if (m.doubleSided) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
        }
        // Additive items brighten what is behind them by their colour times alpha. In the opaque
        // pass blending is off and the function chosen here has no effect.
        if (m.blend == BlendMode::Additive) {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        } else {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        glBindVertexArray(mesh.vao);
        glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        stats.triangles += mesh.count / 3;
    }
}

// Needs shadowLight to be valid, and runs before DrawScene sorts `opaque`: the signature depends
// on the order of the casters, so camera movement in a sorted list would force needless redraws.
void GlRenderer::Impl::RenderShadowMap(const Environment&) {
    const LightItem& light = lights[static_cast<std::size_t>(shadowLight)];
    // Fit the shadow to what casts it: the bounding sphere of the opaque objects it lights.
    glm::vec3 lo(1e9f), hi(-1e9f);
    bool any = false;
    for (const DrawItem& item : opaque) {
        if ((light.mask & LayerBit(item.layer)) == 0) continue;
        lo = glm::min(lo, item.centre - glm::vec3(item.radius));
        hi = glm::max(hi, item.centre + glm::vec3(item.radius));
        any = true;
    }
    // With nothing for the light to fall on, the shadow light is withdrawn, so DrawItems uses
    // unshadowed variants and DrawScene binds no map.
    if (!any) {
        shadowLight = -1;
        return;
    }
    // The shadow map is drawn again only when a caster or the light moved: in most frames of a
    // board game nothing does.
    const glm::vec3 dir = glm::vec3(light.data.directionCone);
    // Folds the light's direction and every caster's matrix and shape into one number. The weights
    // differ by caster, column and row, so that equal movements of different objects do not simply
    // cancel.
    double signature = dir.x * 3.0 + dir.y * 5.0 + dir.z * 7.0;
    int casters = 0;
    for (const DrawItem& item : opaque) {
        if (!meshes[static_cast<std::size_t>(item.shape)].options.castsShadow ||
            (light.mask & LayerBit(item.layer)) == 0) {
            continue;
        }
        ++casters;
        for (int c = 0; c < 4; ++c) {
            for (int k = 0; k < 3; ++k)
                signature += item.model[c][k] * (1.0 + 0.013 * casters + 0.1 * c + 0.01 * k);
        }
        signature += item.shape * 0.5 + casters;
    }
    // The same inputs added in the same order give exactly the same double, so comparing with ==
    // is enough. The texture and shadowMatrix of the earlier drawing then stay in use.
    if (shadowValid && casters == shadowCasters && signature == shadowSignature) return;
    shadowValid = true;
    shadowCasters = casters;
    shadowSignature = signature;
    const glm::vec3 centre = (lo + hi) * 0.5f;
    // The lower limit keeps the projection from collapsing when the objects have almost no size.
    const float radius = std::max(glm::length(hi - lo) * 0.5f, 0.5f);
    // lookAt breaks down when the up vector is parallel to the view direction, so a light that
    // points almost straight up or down uses z as up.
    const glm::vec3 up = std::abs(dir.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The eye stands two radii from the centre, so the sphere spans one to three radii of depth
    // and the clip planes leave half a radius on either side. With radius 10 the eye is 20 away,
    // the sphere covers 10 to 30 and the planes are at 5 and 35.
    const glm::mat4 view = glm::lookAt(centre - dir * radius * 2.0f, centre, up);
    const glm::mat4 proj =
        glm::ortho(-radius, radius, -radius, radius, radius * 0.5f, radius * 3.5f);
    const glm::mat4 viewProjection = proj * view;
    // Maps clip coordinates from -1..1 to the 0..1 of texture coordinates and stored depth: -1 *
    // 0.5 + 0.5 = 0 and 1 * 0.5 + 0.5 = 1.
    const glm::mat4 bias = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) *
                           glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    shadowMatrix = bias * viewProjection;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, options.shadowMapSize, options.shadowMapSize);
    // Depth writing must be on even for the clear, which otherwise leaves the old depths in place.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Only faces towards the light can be nearest to it on closed solids: the others are culled
    // before the driver bins them (the light's view, unlike the camera's, keeps the winding).
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Pushes the stored depths slightly away from the light, so that a lit surface does not shadow
    // itself through rounding.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(shadow);
    glUniformMatrix4fv(shadowViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    for (const DrawItem& item : opaque) {
        const GpuMesh& mesh = meshes[static_cast<std::size_t>(item.shape)];
        if (!mesh.options.castsShadow || (light.mask & LayerBit(item.layer)) == 0) continue;
        glUniformMatrix4fv(shadowModel, 1, GL_FALSE, glm::value_ptr(item.model));
        glBindVertexArray(mesh.vao);
        glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
        // The shadow pass counts towards draw calls, but its triangles are not added to the
        // statistics.
        ++stats.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws one quad over the viewport at the far depth. Pixels that an object covered hold a smaller
// depth and fail the test, while untouched ones still hold the cleared value of 1, which LEQUAL
// accepts.
void GlRenderer::Impl::DrawBackground(const Environment& environment) {
    const GLuint texture = TextureId(environment.backgroundTexture);
    if (texture == 0) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(flat);
    const glm::mat4 projection = glm::ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    glUniformMatrix4fv(flatProjection, 1, GL_FALSE, glm::value_ptr(projection));
    glUniform1f(flatDepth, 1.0f);
    FlatQuad({0, 0}, {1, 1}, {0, 0}, {1, 1}, environment.backgroundTint, 1, texture);
    // FlatQuad only queues the quad, so it must be sent while the far depth and the depth mask set
    // above are in force. The depth then returns to 0, which DrawUI relies on without setting it.
    FlushFlat();
    glUniform1f(flatDepth, 0.0f);
    glDepthMask(GL_TRUE);
}

// Can be called several times in a frame, for instance for a second camera. With `clear` false the
// colours stay, the depth is still cleared, and no background is drawn, so this view lands on top
// of the earlier one.
void GlRenderer::DrawScene(Node& root, const Camera& camera, const Environment& environment,
                           bool clear) {
    Impl& r = *impl_;
    r.opaque.clear();
    r.blended.clear();
    r.lights.clear();
    r.shadowLight = -1;
    r.CollectScene(root, glm::mat4(1.0f), camera, camera.node().WorldRotation());
    r.stats.lightsShining += static_cast<int>(r.lights.size());

    if (r.shadowLight >= 0) r.RenderShadowMap(environment);

    const glm::ivec2 screen = camera.screenSize();
    // The viewport is given as fractions of the screen: a width of 0.5 on 1280 pixels is 640.
    const int vx = static_cast<int>(camera.viewport.x * screen.x);
    const int vy = static_cast<int>(camera.viewport.y * screen.y);
    const int vw = static_cast<int>(camera.viewport.z * screen.x);
    const int vh = static_cast<int>(camera.viewport.w * screen.y);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport but obeys the scissor box, so this limits the clear to the
    // camera's part of the screen. It goes off again at once, because later clears expect the full
    // surface.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glDepthMask(GL_TRUE);
    if (clear) {
        const glm::vec4 c = environment.clearColour;
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);

    // A new number makes UseLit upload the view's uniforms again to each variant this call uses;
    // the values it reads have to be set before the first draw.
    ++r.sceneCalls;
    r.frameCamera = &camera;
    r.frameEnvironment = &environment;
    r.frameViewProjection = camera.ViewProjection();
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, r.shadowLight >= 0 ? r.shadowTexture : 0);
    // Back to unit 0, so that later texture binds do not replace the shadow map on unit 1.
    glActiveTexture(GL_TEXTURE0);

    // The view mirrors z (the scene's +z looks into the screen), which turns the winding of
    // every front face round.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Near to far by each object's farthest point, so that hidden parts of farther objects
    // fail the depth test before any shading: the plate, whose bounding sphere holds the whole
    // board, goes after the tiles and pieces that cover it (ordered by their nearest points it
    // went first and a third more fragments were shaded).
    std::sort(r.opaque.begin(), r.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.depth + a.radius < b.depth + b.radius;
    });
    r.DrawItems(r.opaque);
    // The background goes behind everything, after it: only the pixels nothing covers are
    // shaded.
    if (clear) r.DrawBackground(environment);

    if (!r.blended.empty()) {
        // Blending depends on order, so these go from far to near by the depth of their centres.
        std::sort(r.blended.begin(), r.blended.end(),
                  [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
        glEnable(GL_BLEND);
        // Blended objects are still hidden by opaque ones in front, but do not write depth, so
        // they cannot cut away each other. Writing is turned on again afterwards, since clears
        // need it.
        glDepthMask(GL_FALSE);
        r.DrawItems(r.blended);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

// Queues a quad as two triangles and draws nothing by itself; the flat program must be in use,
// since a change of mode or texture sends the waiting batch from here. Sending the old batch first
// also keeps overlapping quads in their order.
void GlRenderer::Impl::FlatQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
                                glm::vec4 colour, int mode, GLuint texture) {
    if (!flatVertices.empty() && (mode != flatBatchMode || texture != flatBatchTexture))
        FlushFlat();
    flatBatchMode = mode;
    flatBatchTexture = texture;
    // Screen y runs upwards and texture v downwards, so the bottom corners take uvMax.y and the
    // top ones uvMin.y.
    const FlatVertex a{{min.x, min.y}, {uvMin.x, uvMax.y}, colour};
    const FlatVertex b{{max.x, min.y}, {uvMax.x, uvMax.y}, colour};
    const FlatVertex c{{max.x, max.y}, {uvMax.x, uvMin.y}, colour};
    const FlatVertex d{{min.x, max.y}, {uvMin.x, uvMin.y}, colour};
    flatVertices.insert(flatVertices.end(), {a, b, c, a, c, d});
}

// Sends the queued quads as a single draw call and empties the queue. Needs the flat program in
// use, because it sets that program's mode uniform.
void GlRenderer::Impl::FlushFlat() {
    if (flatVertices.empty()) return;
    glBindVertexArray(flatVao);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo);
    const std::size_t bytes = flatVertices.size() * sizeof(FlatVertex);
    // Growing to the vector's whole capacity, not just the bytes needed now, spares a new
    // allocation each time a batch is a little larger than the last.
    if (bytes > flatCapacity) {
        flatCapacity = std::max(bytes, flatVertices.capacity() * sizeof(FlatVertex));
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(flatCapacity), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), flatVertices.data());
    glUniform1i(flatMode, flatBatchMode);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, flatBatchTexture);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(flatVertices.size()));
    ++stats.drawCalls;
    flatVertices.clear();
    glBindVertexArray(0);
}

const GlyphEntry* GlRenderer::Impl::Glyph(char32_t cp, int pixelSize) {
    const std::uint64_t key = (static_cast<std::uint64_t>(pixelSize) << 32) | cp;
    if (auto it = glyphCache.find(key); it != glyphCache.end()) return &it->second;
    if (glyphs == nullptr) return nullptr;
    if (!glyphs->Rasterize(cp, pixelSize, scratch)) {
        // A missing glyph shows as U+FFFD, or '?' when even that is missing; the stand-in is
        // cached under the missing code point so the font is not asked again.
        const GlyphEntry* standIn = cp == U'?'     ? nullptr
                                    : cp == 0xFFFD ? Glyph(U'?', pixelSize)
                                                   : Glyph(0xFFFD, pixelSize);
        if (standIn == nullptr) return nullptr;
        const GlyphEntry copy = *standIn;
        return &glyphCache.emplace(key, copy).first->second;
    }
    const int w = scratch.width, h = scratch.height;
    if (w + 2 > kAtlasSize || h + 2 > kAtlasSize) return nullptr;
    // One pixel is left free between glyphs so that linear filtering does not pick up a neighbour.
    // At shelfX 500 a glyph 20 wide would end at 521 with its gap, past 512, so it starts a new
    // row below the tallest glyph of this one.
    if (shelfX + w + 1 > kAtlasSize) {
        shelfX = 0;
        shelfY += shelfHeight + 1;
        shelfHeight = 0;
    }
    if (shelfY + h + 1 > kAtlasSize) {
        // The atlas is full: start over; glyphs still wanted come back on their next use.
        glyphCache.clear();
        shelfX = shelfY = shelfHeight = 0;
    }
    GlyphEntry e{};
    e.width = w;
    e.height = h;
    e.left = scratch.left;
    e.top = scratch.top;
    e.advance = scratch.advance;
    // A glyph without pixels, such as a space, takes no room in the atlas but is still cached for
    // its advance.
    if (w > 0 && h > 0) {
        glBindTexture(GL_TEXTURE_2D, atlas);
        // Glyph rows are packed without padding, while GL by default expects each row to start at
        // a multiple of four bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX, shelfY, w, h, GL_RED, GL_UNSIGNED_BYTE,
                        scratch.coverage.data());
        // Pixel positions become texture coordinates by dividing by the atlas size: x = 128 of 512
        // is 0.25.
        e.uvMin = glm::vec2(shelfX, shelfY) / static_cast<float>(kAtlasSize);
        e.uvMax = glm::vec2(shelfX + w, shelfY + h) / static_cast<float>(kAtlasSize);
        shelfX += w + 1;
        shelfHeight = std::max(shelfHeight, h);
    }
    return &glyphCache.emplace(key, e).first->second;
}

// Adds up the advances of the bytes from `begin` to `end`. Characters without a glyph count as 0,
// just as DrawText skips them, so measured and drawn widths agree.
int GlRenderer::Impl::TextWidth(std::string_view text, std::size_t begin, std::size_t end,
                                int pixelSize) {
    int width = 0;
    std::size_t pos = begin;
    char32_t cp = 0;
    while (pos < end && NextCodePoint(text, pos, cp)) {
        if (const GlyphEntry* g = Glyph(cp, pixelSize)) width += g->advance;
    }
    return width;
}

void GlRenderer::Impl::DrawText(const UILabel& label) {
    if (glyphs == nullptr || label.text.empty() || label.fontSize * label.scale() < 1.0f) return;
    // Rounds to the nearest whole size, 12.6 to 13, and limits it to 4 to 256, so labels with
    // nearly equal scales share cached glyphs.
    const int pixelSize =
        std::clamp(static_cast<int>(label.fontSize * label.scale() + 0.5f), 4, 256);
    const ScreenRect& rect = label.rect();
    const std::string_view text = label.text;
    const int lineHeight = glyphs->LineHeight(pixelSize);
    const int ascent = glyphs->Ascent(pixelSize);
    int lines = 1;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    // Centres the block of lines in the rectangle; y runs upwards, so the first baseline is one
    // ascent below the block's top. With centre 100, two lines of 20 and an ascent of 16 it is 100
    // + 20 - 16 = 104, and the next is 84.
    float baseline = rect.centre().y + lines * lineHeight * 0.5f - static_cast<float>(ascent);
    std::size_t lineStart = 0;
    // Equality is allowed so that text ending in a newline gets its empty last line, which `lines`
    // has counted. The loop still ends, because lineStart moves past each line's end by one.
    while (lineStart <= text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        const int width = TextWidth(text, lineStart, lineEnd, pixelSize);
        float pen = rect.min.x;
        if (label.align == TextAlign::Centre) pen = rect.centre().x - width * 0.5f;
        if (label.align == TextAlign::Right) pen = rect.max.x - static_cast<float>(width);
        // Whole-pixel positions put the atlas texels squarely on screen pixels; otherwise
        // filtering would blur the text.
        pen = std::floor(pen);
        std::size_t pos = lineStart;
        char32_t cp = 0;
        while (pos < lineEnd && NextCodePoint(text, pos, cp)) {
            const GlyphEntry* g = Glyph(cp, pixelSize);
            if (g == nullptr) continue;
            if (g->width > 0 && g->height > 0) {
                // `top` reaches from the baseline up to the glyph's upper edge, so the lower edge
                // is that minus the height, which is below the baseline for letters such as g.
                const glm::vec2 min(pen + g->left, std::floor(baseline) + g->top - g->height);
                const glm::vec2 max = min + glm::vec2(g->width, g->height);
                // Glyph rows are stored top first at the atlas's low v, so v runs downwards.
                FlatQuad(min, max, {g->uvMin.x, g->uvMin.y}, {g->uvMax.x, g->uvMax.y}, label.colour,
                         2, atlas);
            }
            pen += static_cast<float>(g->advance);
        }
        baseline -= static_cast<float>(lineHeight);
        lineStart = lineEnd + 1;
    }
}

// Draws a node before its children, so children appear on top and later siblings cover earlier
// ones. An inactive node hides its subtree, whereas a widget of no size is skipped alone and its
// children are still visited.
void GlRenderer::Impl::DrawWidgets(Node& node) {
    if (!node.activeSelf()) return;
    for (const auto& b : node.behaviours()) {
        // A widget scaled to nothing (a panel popping up or going down) draws nothing.
        if (const auto* e = dynamic_cast<const UIElement*>(b.get());
            e != nullptr && (e->rect().size().x <= 0.0f || e->rect().size().y <= 0.0f))
            continue;
        if (const auto* slider = dynamic_cast<const UISlider*>(b.get())) {
            const ScreenRect& r = slider->rect();
            const float h = r.size().y;
            // The track is inset by half the height at both ends, which is half the width of the
            // square handle. For a height of 50 it is 18 high, 9 on either side of the middle.
            const glm::vec2 trackMin(r.min.x + h * 0.5f, r.centre().y - h * 0.18f);
            const glm::vec2 trackMax(r.max.x - h * 0.5f, r.centre().y + h * 0.18f);
            FlatQuad(trackMin, trackMax, {0, 0}, {1, 1}, slider->trackColour, 0, 0);
            const glm::vec2 handle = slider->HandleCentre();
            // The fill covers the track from its left end to the middle of the handle, which is
            // drawn last and hides the seam.
            FlatQuad(trackMin, {handle.x, trackMax.y}, {0, 0}, {1, 1}, slider->fillColour, 0, 0);
            FlatQuad(handle - glm::vec2(h * 0.5f), handle + glm::vec2(h * 0.5f), {0, 0}, {1, 1},
                     slider->handleColour, 0, 0);
        } else if (const auto* image = dynamic_cast<const UIImage*>(b.get())) {
            const GLuint texture = TextureId(image->texture);
            // An image without a loaded texture becomes a plain rectangle in its colour, through
            // mode 0.
            FlatQuad(image->rect().min, image->rect().max, {0, 0}, {1, 1}, image->DrawColour(),
                     texture != 0 ? 1 : 0, texture);
        } else if (const auto* label = dynamic_cast<const UILabel*>(b.get())) {
            DrawText(*label);
        }
    }
    for (std::size_t i = 0; i < node.childCount(); ++i)
        DrawWidgets(node.child(i));
}

// Uses the size given to BeginFrame, with one unit per pixel and the origin at the bottom left.
// The depth test is off, so the order of drawing alone decides what is on top.
void GlRenderer::DrawUI(Node& uiRoot) {
    Impl& r = *impl_;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, r.width, r.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(r.flat);
    const glm::mat4 projection = glm::ortho(0.0f, static_cast<float>(r.width), 0.0f,
                                            static_cast<float>(r.height), -1.0f, 1.0f);
    glUniformMatrix4fv(r.flatProjection, 1, GL_FALSE, glm::value_ptr(projection));
    r.DrawWidgets(uiRoot);
    // The last batch is still queued at this point and has to go out before blending is turned
    // off.
    r.FlushFlat();
    glDisable(GL_BLEND);
}

// Reads the area set by BeginFrame, and should be called before the window swaps its buffers,
// since the back buffer's contents are undefined after that.
Image GlRenderer::ReadPixels() {
    Impl& r = *impl_;
    Image image(r.width, r.height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> rows(image.pixels.size());
    glReadPixels(0, 0, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const std::size_t stride = static_cast<std::size_t>(r.width) * 4;
    // GL delivers the bottom row first, while Image keeps the top row first: with a height of 3,
    // row 0 is taken from row 2.
    for (int y = 0; y < r.height; ++y) {
        std::memcpy(&image.pixels[static_cast<std::size_t>(y) * stride],
                    &rows[static_cast<std::size_t>(r.height - 1 - y) * stride], stride);
    }
    // Blending leaves arbitrary alpha in the framebuffer, so the picture is made fully opaque.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4)
        image.pixels[i] = 255;
    return image;
}

bool GlRenderer::gles() const {
    return impl_->es;
}

// Waits until GL has carried out all commands so far, unlike the flush in EndFrame.
void GlRenderer::Finish() {
    glFinish();
}

// Covers everything drawn since the last BeginFrame, summed over all scene and UI passes.
RenderStats GlRenderer::stats() const {
    return impl_->stats;
}

// Measures the text as one line: a newline is looked up like any other character. The size is used
// as given, without the limits DrawText applies, and measuring also places the glyphs in the
// atlas. Without a glyph source the width is 0.
int GlRenderer::MeasureText(std::string_view text, int pixelSize) {
    return impl_->TextWidth(text, 0, text.size(), pixelSize);
}

}  // namespace skyrace::platform::gl
