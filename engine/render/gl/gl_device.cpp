// The OpenGL 3.3 core device. A frame: every camera pass into its target (a render texture, or the
// scene buffer, which is the frame buffer itself unless the quality's render scale makes it
// smaller), the scene buffer scaled into the frame buffer, then the interface layer on top.
// Front faces are clockwise in the engine's left-handed world; the view matrix's z flip makes them
// clockwise on screen as well.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/core/log.h"
#include "engine/render/gl/gl_device.h"
#include "engine/render/gl/gl_programs.h"
#include "engine/render/gl/gl_resources.h"

namespace eng::gl {
namespace {

// glUniform writes to whichever program is current, so call these helpers only after glUseProgram
// for the program that owns the location.
void Uniform(GLint loc, const Color& c) { glUniform4f(loc, c.r, c.g, c.b, c.a); }
void Uniform3(GLint loc, const Color& c) { glUniform3f(loc, c.r, c.g, c.b); }
void Uniform(GLint loc, const Vector3& v) { glUniform3f(loc, v.x, v.y, v.z); }
void Uniform(GLint loc, const Matrix4x4& m) { glUniformMatrix4fv(loc, 1, GL_FALSE, &m.m00); }

// Packs the shader's switches into the bit mask that Programs::Scene uses as its cache key. A lit
// decal shader gives 1 + 8 = 9.
unsigned FeaturesOf(const Shader& s) {
  unsigned f = 0;
  if (s.lit) f |= kLit;
  if (s.vertexColors) f |= kVertexColor;
  if (s.billboard) f |= kBillboard;
  if (s.decal) f |= kDecal;
  return f;
}

// The numbers must agree with uFogMode in the scene fragment shader: 0 leaves the colour alone, 1
// is linear, 2 exponential, and any other value takes the squared branch.
int FogModeValue(const LightingState& l) {
  if (!l.fog) return 0;
  switch (l.fogMode) {
    case FogMode::Linear: return 1;
    case FogMode::Exponential: return 2;
    case FogMode::ExponentialSquared: return 3;
  }
  return 0;
}

}  // namespace

class GlDeviceImpl {
 public:
  explicit GlDeviceImpl(std::unique_ptr<GlContext> context) : context_(std::move(context)) {
    context_->MakeCurrent();
    if (epoxy_gl_version() < 33) throw RenderDeviceError("OpenGL 3.3 or later is needed");
    description_ = std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " / " +
                   reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiIbo_);
    glGenBuffers(1, &instanceVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<const void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);
    baseInstance_ = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance");
    // Compile the common programs now, so a broken driver shows at start-up.
    programs_.Scene(kLit);
    programs_.Sky();
    programs_.Ui();
  }

  ~GlDeviceImpl() {
    context_->MakeCurrent();
    // Frames still in flight are dropped, not waited for.
    for (GLsync& f : inFlight_)
      if (f) glDeleteSync(f);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteBuffers(1, &uiVbo_);
    glDeleteBuffers(1, &uiIbo_);
    glDeleteBuffers(1, &instanceVbo_);
    frame_.Release();
    scene_.Release();
    particles_.Release();
  }

  void Present(int w, int h) {
    context_->MakeCurrent();
    int target = context_->presentFramebuffer();
    if (target >= 0 && frame_.fbo) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target));
      glDisable(GL_SCISSOR_TEST);
      glBlitFramebuffer(0, 0, frame_.width, frame_.height, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
      context_->Swap();
    }
    EndFrame();
  }

  bool ReadScreen(Texture2D& out) {
    if (!frame_.fbo) return false;
    context_->MakeCurrent();
    return Read(frame_.fbo, frame_.width, frame_.height, out);
  }

  bool ReadRenderTexture(const RenderTexture& texture, Texture2D& out) {
    context_->MakeCurrent();
    GpuTarget* t = resources_.FindTarget(&texture);
    if (!t || !t->drawn) return false;
    return Read(t->fbo, t->width, t->height, out);
  }

  void WaitIdle() {
    context_->MakeCurrent();
    glFinish();
    for (GLsync& f : inFlight_)
      if (f) {
        glDeleteSync(f);
        f = nullptr;
      }
  }

  GlContext& context() { return *context_; }
  const std::string& description() const { return description_; }
  const RenderStats& lastStats() const { return stats_; }
  void Prepare(const std::shared_ptr<const Mesh>& mesh, const Material& material) {
    context_->MakeCurrent();
    programs_.Scene(FeaturesOf(material.shader()));
    if (mesh && !mesh->vertices().empty()) resources_.Mesh(mesh);
    glBindVertexArray(0);
  }

 private:
  // Bounds the frames queued in the driver: a fence closes every frame, and the frame two back must
  // have finished before the next one starts. Without it a headless context (which never swaps)
  // queues frames, and every buffer they hold, without end; with it the latency is two frames.
  void EndFrame() {
    // With two slots, frames ending one after another use slots 0, 1, 0: the third finds the first
    // one's fence and waits for it before putting its own there.
    GLsync& oldest = inFlight_[nextFence_];
    if (oldest) {
      // At most 30 s, so a lost context cannot hang the frame loop for ever.
      glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 30'000'000'000ull);
      glDeleteSync(oldest);
    }
    oldest = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    nextFence_ = (nextFence_ + 1) % kFramesInFlight;
  }

  bool Read(GLuint fbo, int w, int h, Texture2D& out) {
    if (out.width() != w || out.height() != h) {
      if (!out.Reinitialize(w, h)) return false;
    }
    std::vector<Color32> px(std::size_t(w) * std::size_t(h));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return out.SetPixels32(px);
  }

 public:
  // Everything the frame reads from the objects it names, with the uploads, before any of its
  // draws: the target and viewport of each pass, every item's resolved state, the interface's
  // textures.
  void Gather(const FrameDrawList& frame, bool compose, int w, int h) {
    context_->MakeCurrent();
    stats_ = RenderStats{};
    anisotropy_ = frame.anisotropy;
    particleScale_ = frame.particleScale;
    w = std::max(1, w);
    h = std::max(1, h);
    compose_ = compose;
    drawW_ = w;
    drawH_ = h;
    float scale = std::clamp(frame.renderScale, 0.1f, 1.0f);
    // Screen passes are laid out in screen pixels of the frame's size; map them onto the drawable.
    sx_ = frame.width > 0 ? float(w) / float(frame.width) : 1.0f;
    sy_ = frame.height > 0 ? float(h) / float(frame.height) : 1.0f;
    sceneFbo_ = 0;
    sceneW_ = w;
    sceneH_ = h;
    if (compose) {
      frame_.Ensure(w, h);
      if (scale < 1.0f) {
        sceneW_ = std::max(1, int(std::lround(float(w) * scale)));
        sceneH_ = std::max(1, int(std::lround(float(h) * scale)));
        scene_.Ensure(sceneW_, sceneH_);
        sceneFbo_ = scene_.fbo;
      } else {
        sceneFbo_ = frame_.fbo;
      }
    }
    if (plans_.size() < frame.passes.size()) plans_.resize(frame.passes.size());
    for (std::size_t k = 0; k < frame.passes.size(); ++k) {
      const CameraPass& pass = frame.passes[k];
      PassPlan& plan = plans_[k];
      plan.draw = false;
      plan.resolved.clear();
      if (pass.target) {
        GpuTarget& t = resources_.Target(pass.target);
        t.drawn = true;
        plan.fbo = t.fbo;
        plan.viewport = pass.viewport;
        plan.draw = true;
      } else if (compose) {
        float fx = sx_ * float(sceneW_) / float(w), fy = sy_ * float(sceneH_) / float(h);
        plan.viewport = PixelRect{int(std::lround(float(pass.viewport.x) * fx)),
                                  int(std::lround(float(pass.viewport.y) * fy)),
                                  int(std::lround(float(pass.viewport.width) * fx)),
                                  int(std::lround(float(pass.viewport.height) * fy))};
        plan.fbo = sceneFbo_;
        plan.draw = true;
      }
      if (plan.draw && plan.viewport.width > 0 && plan.viewport.height > 0) Resolve(pass, plan.resolved);
    }
    uiTextures_.clear();
    if (compose)
      for (const UiBatch& b : frame.ui.batches()) uiTextures_.push_back(resources_.Texture(b.texture, 0));
  }

  // The frame's GL calls, from the frame list (its own copy of matrices, viewports, lighting and
  // interface geometry) and what Gather resolved; no mesh, material or texture object is read.
  void Submit(const FrameDrawList& frame) {
    context_->MakeCurrent();
    if (compose_) {
      ClearTarget(frame_.fbo, frame_.width, frame_.height);
      if (sceneFbo_ != frame_.fbo) ClearTarget(sceneFbo_, sceneW_, sceneH_);
    }
    for (std::size_t k = 0; k < frame.passes.size() && k < plans_.size(); ++k) {
      const PassPlan& plan = plans_[k];
      if (plan.draw) DrawPass(frame.passes[k], plan);
      ++stats_.passes;
    }
    if (!compose_) return;
    if (sceneFbo_ != frame_.fbo) {
      glDisable(GL_SCISSOR_TEST);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame_.fbo);
      glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, drawW_, drawH_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    DrawUi(frame.ui, drawW_, drawH_, sx_, sy_);
    resources_.Collect();
  }

 private:
  // The size is not needed: with the scissor test off, glClear covers the whole attachment
  // whatever the viewport. The depth mask is opened because glClear obeys it.
  void ClearTarget(GLuint fbo, int, int) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // What one draw item uses on the GPU, resolved (and uploaded) before the pass sets any state, and
  // every value its call sets from the material. Items whose values are equal draw alike, whether
  // or not they share the material object (each car's own copy of an unchanged paint, say).
  struct Resolved {
    const GpuMesh* mesh = nullptr;
    const Shader* shader = nullptr;  ///< the shader table's entry, which never changes
    const SceneProgram* program = nullptr;
    GLuint mainTexture = 0, decalTexture = 0;
    Color color;
    Vector2 mainScale{1, 1}, mainOffset{0, 0}, decalScale{1, 1}, decalOffset{0, 0};
    bool painted = false;
    Color customize, highlight, shade;

    bool DrawsLike(const Resolved& o) const {
      return mesh == o.mesh && shader == o.shader && mainTexture == o.mainTexture && decalTexture == o.decalTexture &&
             color == o.color && mainScale == o.mainScale && mainOffset == o.mainOffset &&
             decalScale == o.decalScale && decalOffset == o.decalOffset && painted == o.painted &&
             (!painted || (customize == o.customize && highlight == o.highlight && shade == o.shade));
    }
  };

  // One camera pass of a frame: where it draws, and its items' state in their order.
  struct PassPlan {
    bool draw = false;
    GLuint fbo = 0;
    PixelRect viewport;
    std::vector<Resolved> resolved;
  };

  void Resolve(const CameraPass& pass, std::vector<Resolved>& out) {
    for (const DrawItem& item : pass.items) {
      Resolved r;
      r.mesh = resources_.Mesh(item.mesh);
      const Material& mat = *item.material;
      r.shader = &mat.shader();
      r.program = &programs_.Scene(FeaturesOf(*r.shader));
      r.color = mat.color();
      const MaterialTexture* main = mat.FindTexture("_MainTex");
      r.mainTexture = TextureOf(main);
      if (main) r.mainScale = main->scale, r.mainOffset = main->offset;
      if (r.shader->decal) {
        const MaterialTexture* decal = mat.FindTexture("_DecalTex");
        r.decalTexture = decal ? TextureOf(decal) : Transparent();
        if (decal) r.decalScale = decal->scale, r.decalOffset = decal->offset;
        // Painted once both paint colours are set; until then the tint and texture as any surface.
        r.painted = mat.HasProperty("_HColor") && mat.HasProperty("_SColor");
        if (r.painted) {
          r.customize = mat.HasProperty("_CustomizeColor") ? mat.GetColor("_CustomizeColor") : Color::white;
          r.highlight = mat.GetColor("_HColor");
          r.shade = mat.GetColor("_SColor");
        }
      }
      out.push_back(r);
    }
  }

  // Every item's model and normal matrices (by columns) into the instance buffer, once per pass.
  void UploadInstances(const CameraPass& pass) {
    instances_.resize(pass.items.size() * kInstanceFloats);
    float* out = instances_.data();
    for (const DrawItem& item : pass.items) {
      const Matrix4x4& m = item.localToWorld;
      const float* cols = &m.m00;
      for (int k = 0; k < 16; ++k) out[k] = cols[k];
      Matrix4x4 n = m.inverse().transpose();
      const float n3[9] = {n.m00, n.m10, n.m20, n.m01, n.m11, n.m21, n.m02, n.m12, n.m22};
      for (int k = 0; k < 9; ++k) out[16 + k] = n3[k];
      out += kInstanceFloats;
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(float)), instances_.data(), GL_STREAM_DRAW);
  }

  // Points the bound vertex array (`mesh`'s) at item `first`'s instance values unless it already
  // does. Changing a vertex array's pointers costs the driver a vertex layout check on the next
  // draw: with base instances every draw on a vertex array reads from item 0 on and names its
  // own first item, so its pointers stay as they are.
  void PointInstances(const GpuMesh& mesh, std::size_t first) {
    if (mesh.instanceBase == first) return;
    mesh.instanceBase = first;
    constexpr GLsizei stride = kInstanceFloats * sizeof(float);
    const std::size_t base = first * std::size_t(stride);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (GLuint c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(kInstanceModel + c);
      glVertexAttribPointer(kInstanceModel + c, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(base + c * 4 * sizeof(float)));
      glVertexAttribDivisor(kInstanceModel + c, 1);
    }
    for (GLuint c = 0; c < 3; ++c) {
      glEnableVertexAttribArray(kInstanceNormal + c);
      glVertexAttribPointer(kInstanceNormal + c, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(base + (16 + c * 3) * sizeof(float)));
      glVertexAttribDivisor(kInstanceNormal + c, 1);
    }
  }

  void DrawPass(const CameraPass& pass, const PassPlan& plan) {
    const GLuint fbo = plan.fbo;
    const PixelRect& vp = plan.viewport;
    if (vp.width <= 0 || vp.height <= 0) return;
    const std::vector<Resolved>& resolved = plan.resolved;
    UploadInstances(pass);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(vp.x, vp.y, vp.width, vp.height);
    glScissor(vp.x, vp.y, vp.width, vp.height);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Matrix4x4 viewProj = pass.projection * pass.view;
    switch (pass.clear) {
      case CameraClearFlags::SolidColor:
        glClearColor(pass.background.r, pass.background.g, pass.background.b, pass.background.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClearFlags::Skybox:
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawSky(pass, viewProj);
        break;
      case CameraClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClearFlags::Nothing:
        break;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    const float particleScale = std::clamp(particleScale_, 0.1f, 1.0f);
    bool anyParticles = false;
    for (const Resolved& r : resolved) anyParticles = anyParticles || r.shader->billboard;
    const bool offscreen = anyParticles && particleScale < 1.0f;
    DrawItems(pass, resolved, viewProj, offscreen ? std::optional<bool>(false) : std::nullopt);
    if (offscreen) DrawParticlesOffscreen(pass, resolved, viewProj, fbo, vp, particleScale);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
  }

  // Draws the pass's items in their order: all of them, or (`only`) the particles or the rest.
  void DrawItems(const CameraPass& pass, const std::vector<Resolved>& resolved, const Matrix4x4& viewProj,
                 std::optional<bool> only) {
    const LightingState& l = pass.lighting;
    const SceneProgram* bound = nullptr;
    // GL state as last set in this pass, so each call is made only when it changes something.
    GLuint tex0 = ~0u, tex1 = ~0u, vao = ~0u;
    int blend = -1, depthWrite = -1, cull = -1, front = -1;
    glActiveTexture(GL_TEXTURE0);
    for (std::size_t i = 0, next = 0; i < pass.items.size(); i = next) {
      next = i + 1;
      const DrawItem& item = pass.items[i];
      const Resolved& r = resolved[i];
      if (only && r.shader->billboard != *only) continue;
      const GpuMesh* mesh = r.mesh;
      if (!mesh || item.subMesh < 0 || item.subMesh >= int(mesh->subMeshes.size())) continue;
      const GpuMesh::Range& range = mesh->subMeshes[std::size_t(item.subMesh)];
      if (range.count == 0) continue;
      // The items after this one that draw the same way go with it as instances of one call.
      const bool mirrored = item.localToWorld.determinant() < 0;
      while (next < pass.items.size() && (!only || resolved[next].shader->billboard == *only) &&
             pass.items[next].subMesh == item.subMesh && resolved[next].DrawsLike(r) &&
             (pass.items[next].localToWorld.determinant() < 0) == mirrored)
        ++next;
      const Shader& shader = *r.shader;
      const SceneProgram& p = *r.program;
      if (&p != bound) {
        glUseProgram(p.id);
        Uniform(p.viewProj, viewProj);
        Uniform(p.camPos, pass.position);
        Uniform(p.camRight, pass.right);
        Uniform(p.camUp, pass.up);
        Uniform(p.lightDir, l.hasLight ? l.lightDirection : Vector3(0, -1, 0));
        Uniform3(p.lightColor, l.hasLight ? l.lightColor : Color::black);
        Uniform3(p.ambient, l.ambient);
        glUniform1i(p.fogMode, FogModeValue(l));
        Uniform3(p.fogColor, l.fogColor);
        glUniform3f(p.fogParams, l.fogDensity, l.fogStart, l.fogEnd);
        bound = &p;
      }
      Uniform(p.color, r.color);
      glUniform4f(p.mainST, r.mainScale.x, r.mainScale.y, r.mainOffset.x, r.mainOffset.y);
      if (r.mainTexture != tex0) {
        glBindTexture(GL_TEXTURE_2D, r.mainTexture);
        tex0 = r.mainTexture;
      }
      if (shader.decal) {
        glUniform4f(p.decalST, r.decalScale.x, r.decalScale.y, r.decalOffset.x, r.decalOffset.y);
        if (r.decalTexture != tex1) {
          glActiveTexture(GL_TEXTURE1);
          glBindTexture(GL_TEXTURE_2D, r.decalTexture);
          glActiveTexture(GL_TEXTURE0);
          tex1 = r.decalTexture;
        }
        glUniform1i(p.painted, r.painted ? 1 : 0);
        if (r.painted) {
          Uniform3(p.customize, r.customize);
          Uniform3(p.highlight, r.highlight);
          Uniform3(p.shadow, r.shade);
        }
      } else {
        glUniform4f(p.decalST, 1, 1, 0, 0);
      }
      if (int b = int(shader.blend); b != blend) {
        switch (shader.blend) {
          case BlendMode::Opaque: glDisable(GL_BLEND); break;
          case BlendMode::Alpha:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
          case BlendMode::Additive:
            // Adds light and covers nothing: alpha (coverage) stays as it is.
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        }
        blend = b;
      }
      if (int d = shader.depthWrite ? 1 : 0; d != depthWrite) {
        glDepthMask(d ? GL_TRUE : GL_FALSE);
        depthWrite = d;
      }
      const int c = shader.billboard ? 0 : 1;
      if (c != cull) {
        if (c) {
          glEnable(GL_CULL_FACE);
          glCullFace(GL_BACK);
        } else {
          glDisable(GL_CULL_FACE);
        }
        cull = c;
      }
      if (c) {
        const int f = mirrored ? 1 : 0;
        if (f != front) {
          glFrontFace(f ? GL_CCW : GL_CW);
          front = f;
        }
      }
      if (mesh->vao != vao) {
        glBindVertexArray(mesh->vao);
        vao = mesh->vao;
      }
      const GLsizei instances = GLsizei(next - i);
      // A chunked sub-mesh drawn once leaves out its chunks outside the view: their triangles
      // would be clipped away whole, so the picture is the same (billboards move their vertices
      // in the vertex shader, so their boxes would not hold).
      if (instances == 1 && !range.chunks.empty() && !shader.billboard &&
          VisibleRuns(range, viewProj * item.localToWorld)) {
        if (runCounts_.empty()) continue;
        PointInstances(*mesh, i);
        glMultiDrawElements(GL_TRIANGLES, runCounts_.data(), GL_UNSIGNED_INT, runOffsets_.data(),
                            GLsizei(runCounts_.size()));
        ++stats_.drawCalls;
        for (GLsizei n : runCounts_) stats_.triangles += std::size_t(n) / 3;
        continue;
      }
      const void* indices = reinterpret_cast<const void*>(range.first * sizeof(std::uint32_t));
      if (baseInstance_) {
        PointInstances(*mesh, 0);
        glDrawElementsInstancedBaseInstance(GL_TRIANGLES, GLsizei(range.count), GL_UNSIGNED_INT, indices, instances,
                                            GLuint(i));
      } else {
        PointInstances(*mesh, i);
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(range.count), GL_UNSIGNED_INT, indices, instances);
      }
      ++stats_.drawCalls;
      stats_.triangles += range.count / 3 * std::size_t(instances);
    }
  }

  // The runs of `range`'s chunks that may show through `clip` (object to clip space), adjacent
  // chunks joined, into runCounts_ and runOffsets_. False when every chunk may show: the range is
  // then drawn whole.
  bool VisibleRuns(const GpuMesh::Range& range, const Matrix4x4& clip) {
    runCounts_.clear();
    runOffsets_.clear();
    // The six planes of the clip volume (-w <= x, y, z <= w) in object space.
    const Vector4 r0 = clip.GetRow(0), r1 = clip.GetRow(1), r2 = clip.GetRow(2), r3 = clip.GetRow(3);
    const Vector4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    bool culled = false;
    std::size_t runStart = 0, runEnd = 0;  // indices of the open run
    for (const GpuMesh::Chunk& c : range.chunks) {
      const Vector3 centre = (c.min + c.max) * 0.5f, half = (c.max - c.min) * 0.5f;
      bool outside = false;
      for (const Vector4& p : planes) {
        const float reach = std::abs(p.x) * half.x + std::abs(p.y) * half.y + std::abs(p.z) * half.z;
        const float at = p.x * centre.x + p.y * centre.y + p.z * centre.z + p.w;
        // Out only by a clear margin: the vertex shader's two products round differently from
        // this one.
        const float scale = std::abs(p.x * centre.x) + std::abs(p.y * centre.y) + std::abs(p.z * centre.z) +
                            std::abs(p.w) + reach;
        if (at + reach < -1e-4f * scale) {
          outside = true;
          break;
        }
      }
      if (outside) {
        culled = true;
        continue;
      }
      if (runEnd != c.first) {
        if (runEnd > runStart) AddRun(runStart, runEnd);
        runStart = c.first;
      }
      runEnd = c.first + c.count;
    }
    if (!culled) return false;
    if (runEnd > runStart) AddRun(runStart, runEnd);
    return true;
  }

  void AddRun(std::size_t first, std::size_t end) {
    runCounts_.push_back(GLsizei(end - first));
    runOffsets_.push_back(reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
  }

  // Particles cover much of the screen many times over in a thick cloud of smoke, and a software
  // rasteriser spends most of such a frame blending them. They are drawn at a fraction of the
  // scene's resolution instead: the pass's depth, scaled down, keeps them behind what is in front
  // of them; they blend there premultiplied (colour and coverage), and the result is laid over the
  // pass, scaled up. Particles are soft, so the smaller picture shows little difference.
  void DrawParticlesOffscreen(const CameraPass& pass, const std::vector<Resolved>& resolved,
                              const Matrix4x4& viewProj, GLuint fbo, const PixelRect& vp, float scale) {
    const int pw = std::max(1, int(std::lround(float(vp.width) * scale)));
    const int ph = std::max(1, int(std::lround(float(vp.height) * scale)));
    particles_.Ensure(pw, ph);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, particles_.fbo);
    glBlitFramebuffer(vp.x, vp.y, vp.x + vp.width, vp.y + vp.height, 0, 0, pw, ph, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, particles_.fbo);
    glViewport(0, 0, pw, ph);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawItems(pass, resolved, viewProj, true);
    // Over the pass: colour plus what the particles left uncovered of it.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(vp.x, vp.y, vp.width, vp.height);
    glScissor(vp.x, vp.y, vp.width, vp.height);
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const UiProgram& p = programs_.Ui();
    glUseProgram(p.id);
    Uniform(p.proj, Matrix4x4::Ortho(0, 1, 0, 1, -1, 1));
    const Color32 white(255, 255, 255, 255);
    const UiVertex quad[4] = {{{0, 0}, {0, 0}, white}, {{1, 0}, {1, 0}, white}, {{0, 1}, {0, 1}, white}, {{1, 1}, {1, 1}, white}};
    const std::uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, particles_.color);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.triangles += 2;
    glEnable(GL_DEPTH_TEST);
  }

  GLuint TextureOf(const MaterialTexture* t) {
    if (!t) return resources_.White();
    if (t->renderTexture) {
      GpuTarget& target = resources_.Target(t->renderTexture);
      return target.color;
    }
    return resources_.Texture(t->texture, anisotropy_);
  }

  // The member holds a shared reference because the resource cache keeps only a weak one, and
  // Collect would otherwise drop the texture.
  GLuint Transparent() {
    if (!transparent_) {
      transparent_tex_ = std::make_shared<Texture2D>(1, 1);
      transparent_ = true;
    }
    return resources_.Texture(transparent_tex_, 1);
  }

  // Paints one triangle over the whole viewport with depth testing and writing off, so the items
  // drawn next are not hidden by it. DrawPass turns the depth test on again afterwards.
  void DrawSky(const CameraPass& pass, const Matrix4x4& viewProj) {
    const SkyProgram& p = programs_.Sky();
    glUseProgram(p.id);
    Uniform(p.invViewProj, viewProj.inverse());
    Uniform(p.camPos, pass.position);
    const SkyGradient& s = pass.lighting.sky;
    Uniform3(p.zenith, s.zenith);
    Uniform3(p.horizon, s.horizon);
    Uniform3(p.ground, s.ground);
    glUniform1f(p.exponent, s.exponent);
    glUniform1i(p.flat, pass.lighting.skyGradient ? 0 : 1);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // The shader makes its corners from gl_VertexID, but a core context still demands a bound
    // vertex array to draw.
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
  }

  void DrawUi(const UiDrawList& ui, int w, int h, float sx, float sy) {
    if (ui.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const UiProgram& p = programs_.Ui();
    glUseProgram(p.id);
    // Interface pixels are the frame's screen pixels; map them onto the drawable.
    float fw = float(w) / sx, fh = float(h) / sy;
    Matrix4x4 proj = Matrix4x4::Ortho(0, fw, 0, fh, -1, 1);
    Uniform(p.proj, proj);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(ui.vertices().size() * sizeof(UiVertex)), ui.vertices().data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ui.indices().size() * sizeof(std::uint32_t)), ui.indices().data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (std::size_t k = 0; k < ui.batches().size() && k < uiTextures_.size(); ++k) {
      const UiBatch& b = ui.batches()[k];
      if (b.clip) {
        int x0 = int(std::floor(b.clip->xMin() * sx)), y0 = int(std::floor(b.clip->yMin() * sy));
        int x1 = int(std::ceil(b.clip->xMax() * sx)), y1 = int(std::ceil(b.clip->yMax() * sy));
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      glBindTexture(GL_TEXTURE_2D, uiTextures_[k]);
      glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(std::size_t(b.firstIndex) * sizeof(std::uint32_t)));
      ++stats_.drawCalls;
      stats_.triangles += b.indexCount / 3;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
  }

  std::unique_ptr<GlContext> context_;
  Programs programs_;
  Resources resources_;
  FrameBuffer frame_, scene_, particles_;
  GLuint emptyVao_ = 0, uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
  bool transparent_ = false;
  std::shared_ptr<Texture2D> transparent_tex_;
  int anisotropy_ = 1;
  float particleScale_ = 1;
  std::vector<PassPlan> plans_;  ///< the gathered frame's passes, in order
  std::vector<GLuint> uiTextures_;  ///< the gathered frame's interface batches' textures
  bool compose_ = false;
  int drawW_ = 1, drawH_ = 1, sceneW_ = 1, sceneH_ = 1;
  float sx_ = 1, sy_ = 1;
  GLuint sceneFbo_ = 0;
  std::vector<float> instances_;
  std::vector<GLsizei> runCounts_;
  std::vector<const void*> runOffsets_;
  GLuint instanceVbo_ = 0;
  bool baseInstance_ = false;  ///< glDrawElementsInstancedBaseInstance is there (GL 4.2)
  static constexpr int kFramesInFlight = 2;
  GLsync inFlight_[kFramesInFlight] = {};
  int nextFence_ = 0;
  std::string description_;
  RenderStats stats_;
};

GlDevice::GlDevice(std::unique_ptr<GlContext> context) : impl_(std::make_unique<GlDeviceImpl>(std::move(context))) {}
GlDevice::~GlDevice() = default;
void GlDevice::Gather(const FrameDrawList& frame, bool compose, int width, int height) {
  impl_->Gather(frame, compose, width, height);
}
void GlDevice::Submit(const FrameDrawList& frame) { impl_->Submit(frame); }
void GlDevice::Present(int width, int height) { impl_->Present(width, height); }
bool GlDevice::ReadScreen(Texture2D& out) { return impl_->ReadScreen(out); }
bool GlDevice::ReadRenderTexture(const RenderTexture& texture, Texture2D& out) {
  return impl_->ReadRenderTexture(texture, out);
}
void GlDevice::WaitIdle() { impl_->WaitIdle(); }
void GlDevice::Prepare(const std::shared_ptr<const Mesh>& mesh, const Material& material) {
  impl_->Prepare(mesh, material);
}
const RenderStats& GlDevice::lastStats() const { return impl_->lastStats(); }
const std::string& GlDevice::description() const { return impl_->description(); }
GlContext& GlDevice::context() { return impl_->context(); }

}  // namespace eng::gl
