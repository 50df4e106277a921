#include "engine/core/scene_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <typeindex>

#include "engine/core/log.h"
#include "engine/core/method_registry.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace eng {
namespace {

// --- writing ----------------------------------------------------------------------------------

std::string Quote(std::string_view s) {
  // Escapes exactly what Reader::String undoes: a name of a, quote, b is written as "a\"b", and a
  // line break becomes \n. The reader splits the text at line breaks before it looks at quotes, so
  // a raw one would cut the value in two.
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"' || ch == '\\') out += '\\', out += ch;
    else if (ch == '\n') out += "\\n";
    else out += ch;
  }
  return out + "\"";
}

std::string Num(float v) {
  // 32 bytes hold the shortest form of any float, so the error code needs no test. An infinity or
  // NaN comes out as a word that Floats refuses on loading.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest form that reads back exactly
  return std::string(buf, r.ptr);
}

std::string PathOf(const GameObject* go) {
  // Climbs from the object to its topmost parent and puts each name in front: a Wheel under Car
  // gives first Wheel, then Car/Wheel. Parse joins names with the same slash, and the two forms
  // must stay alike for references to match.
  std::string path;
  for (const Transform* t = go->transform(); t; t = t->parent())
    path = t->gameObject()->name() + (path.empty() ? "" : "/" + path);
  return path;
}

/// Room for the value of a field kept behind a getter and a setter.
struct Scratch {
  alignas(16) unsigned char raw[16] = {};
  std::string text;
  void* For(const ComponentField& f) { return f.kind == FieldKind::String ? static_cast<void*>(&text) : raw; }
};

/// The component's registered type name and the method, as listener lines write them.
std::string ListenerText(const PersistentListenerInfo& l) {
  auto* target = dynamic_cast<Component*>(l.target);
  const ComponentType* type = target ? TypeRegistry::Of(*target) : nullptr;
  if (!type || !target->gameObject()) return {};
  return "listener " + Quote(PathOf(target->gameObject())) + " " + Quote(type->name + "." + l.method);
}

std::string FieldText(const ComponentField& f, Component& c) {
  Scratch scratch;
  void* a = nullptr;
  if (f.address) a = f.address(c);
  else if (f.get) f.get(c, a = scratch.For(f));
  else return {};
  switch (f.kind) {
    case FieldKind::Bool: return *static_cast<bool*>(a) ? "true" : "false";
    case FieldKind::Int:
    case FieldKind::Enum: {
      long long v = 0;
      if (f.size == 1) v = f.isSigned ? *static_cast<signed char*>(a) : *static_cast<unsigned char*>(a);
      else if (f.size == 2) v = f.isSigned ? *static_cast<short*>(a) : *static_cast<unsigned short*>(a);
      else if (f.size == 4) v = f.isSigned || f.kind == FieldKind::Enum ? *static_cast<int*>(a) : *static_cast<unsigned*>(a);
      else std::memcpy(&v, a, 8);
      return std::to_string(v);
    }
    case FieldKind::Float:
      return f.size == sizeof(float) ? Num(*static_cast<float*>(a)) : Num(float(*static_cast<double*>(a)));
    case FieldKind::String: return Quote(*static_cast<std::string*>(a));
    case FieldKind::StringList: {
      std::string out;
      for (const std::string& item : *static_cast<std::vector<std::string>*>(a)) out += (out.empty() ? "" : " ") + Quote(item);
      return out;
    }
    case FieldKind::Vector2: {
      auto& v = *static_cast<Vector2*>(a);
      return Num(v.x) + " " + Num(v.y);
    }
    case FieldKind::Vector3: {
      auto& v = *static_cast<Vector3*>(a);
      return Num(v.x) + " " + Num(v.y) + " " + Num(v.z);
    }
    case FieldKind::Quaternion: {
      auto& q = *static_cast<Quaternion*>(a);
      return Num(q.x) + " " + Num(q.y) + " " + Num(q.z) + " " + Num(q.w);
    }
    case FieldKind::Color: {
      auto& k = *static_cast<Color*>(a);
      return Num(k.r) + " " + Num(k.g) + " " + Num(k.b) + " " + Num(k.a);
    }
    case FieldKind::Reference: {
      Object* o = f.reference(c)->object();
      const GameObject* go = dynamic_cast<GameObject*>(o);
      if (!go)
        if (auto* comp = dynamic_cast<Component*>(o)) go = comp->gameObject();
      return go ? "ref " + Quote(PathOf(go)) : "ref none";
    }
    case FieldKind::Other:
    case FieldKind::Listeners: break;
  }
  return {};
}

void WriteComponent(const ComponentType& type, Component& c, const std::string& pad, std::string& out) {
  out += pad + "  component " + Quote(type.name) + "\n";
  if (!dynamic_cast<Transform*>(&c)) out += pad + "    enabled " + (c.enabled() ? "true" : "false") + "\n";
  for (const ComponentField& f : type.fields) {
    if (f.kind == FieldKind::Other || HasFlag(f.flags, FieldFlags::NoSerialize)) continue;
    if (f.kind == FieldKind::Listeners) {
      // Persistent listeners only, one line each; run-time listeners are never written.
      for (const PersistentListenerInfo& l : f.listeners(c))
        if (std::string text = ListenerText(l); !text.empty()) out += pad + "    field " + Quote(f.name) + " " + text + "\n";
      continue;
    }
    out += pad + "    field " + Quote(f.name) + " " + FieldText(f, c) + "\n";
  }
  out += pad + "  end\n";
}

void WriteObject(const GameObject* go, int depth, std::string& out) {
  const std::string pad(std::size_t(depth) * 2, ' ');
  const Transform* t = go->transform();
  out += pad + "object " + Quote(go->name()) + "\n";
  out += pad + "  tag " + Quote(go->tag()) + "\n";
  out += pad + "  layer " + std::to_string(go->layer()) + "\n";
  out += pad + "  active " + (go->activeSelf() ? "true" : "false") + "\n";
  const Vector3& p = t->localPosition();
  const Quaternion& q = t->localRotation();
  const Vector3& s = t->localScale();
  out += pad + "  position " + Num(p.x) + " " + Num(p.y) + " " + Num(p.z) + "\n";
  out += pad + "  rotation " + Num(q.x) + " " + Num(q.y) + " " + Num(q.z) + " " + Num(q.w) + "\n";
  out += pad + "  scale " + Num(s.x) + " " + Num(s.y) + " " + Num(s.z) + "\n";
  for (auto& c : go->components()) {
    const ComponentType* type = TypeRegistry::Of(*c);
    if (!type) continue;
    // A plain transform is the object's pose above; a derived kind (a rect transform) is written
    // as its component, which makes the loader build the object with that kind.
    if (dynamic_cast<Transform*>(c.get()) && std::type_index(typeid(*c)) == std::type_index(typeid(Transform))) continue;
    WriteComponent(*type, *c, pad, out);
  }
  for (const Transform* child : t->children()) WriteObject(child->gameObject(), depth + 1, out);
  out += pad + "end\n";
}

// --- reading ----------------------------------------------------------------------------------

struct FieldNode {
  const ComponentField* field;
  std::string value;  // the rest of the line
  int line;
};
struct ComponentNode {
  const ComponentType* type;
  bool enabled = true;
  std::vector<FieldNode> fields;
  int line;
};
struct ObjectNode {
  std::string name, tag = "Untagged", path;
  std::string templatePath;  // built as a clone of this registered template
  const ComponentType* transformKind = nullptr;  // a derived transform kind (a rect transform)
  bool hasTag = false, hasLayer = false;
  int layer = 0;
  bool active = true;
  Vector3 position{0, 0, 0}, scale{1, 1, 1};
  Quaternion rotation = Quaternion::identity;
  std::vector<ComponentNode> components;
  std::vector<std::unique_ptr<ObjectNode>> children;
  GameObject* built = nullptr;
};

class Reader {
 public:
  // Only a view is kept, so the caller's text must outlive the reader.
  explicit Reader(std::string_view text) : text_(text) {}

  bool Parse(std::vector<std::unique_ptr<ObjectNode>>& roots, std::string& error) {
    if (text_.size() > kMaxSceneTextBytes) return Fail(error, "", "the text is larger than " + std::to_string(kMaxSceneTextBytes) + " bytes");
    std::string_view head;
    if (!NextLine(head) || head != "kvscene 1") return Fail(error, "", "the first line must be 'kvscene 1'");
    std::vector<ObjectNode*> stack;
    ComponentNode* component = nullptr;
    std::string_view line;
    while (NextLine(line)) {
      if (line.empty() || line[0] == '#') continue;
      std::string_view word = Word(line);
      const std::string where = stack.empty() ? "" : stack.back()->path;
      if (component) {
        if (word == "end") {
          component = nullptr;
        } else if (word == "enabled") {
          if (!Bool(line, component->enabled)) return Fail(error, where, "component enabled flag is not true or false");
        } else if (word == "field") {
          std::string name;
          if (!String(line, name)) return Fail(error, where, "a field name must be a quoted text");
          const ComponentField* f = nullptr;
          for (auto& cf : component->type->fields)
            if (cf.name == name) f = &cf;
          if (!f) return Fail(error, where + ": " + component->type->name, "no field '" + name + "'");
          component->fields.push_back(FieldNode{f, std::string(Trim(line)), line_});
        } else {
          return Fail(error, where, "unexpected '" + std::string(word) + "' in a component");
        }
        continue;
      }
      if (word == "object") {
        if (int(stack.size()) >= kMaxSceneDepth) return Fail(error, where, "deeper than " + std::to_string(kMaxSceneDepth) + " levels");
        if (++objects_ > kMaxSceneObjects) return Fail(error, where, "more than " + std::to_string(kMaxSceneObjects) + " objects");
        auto node = std::make_unique<ObjectNode>();
        if (!String(line, node->name)) return Fail(error, where, "an object name must be a quoted text");
        node->path = where.empty() ? node->name : where + "/" + node->name;
        ObjectNode* raw = node.get();
        (stack.empty() ? roots : stack.back()->children).push_back(std::move(node));
        stack.push_back(raw);
        continue;
      }
      if (stack.empty()) return Fail(error, "", "'" + std::string(word) + "' outside an object");
      ObjectNode& o = *stack.back();
      bool ok = true;
      if (word == "end") stack.pop_back();
      else if (word == "tag") ok = o.hasTag = String(line, o.tag);
      else if (word == "layer") ok = o.hasLayer = Int(line, o.layer) && o.layer >= 0 && o.layer < 32;
      else if (word == "template") ok = String(line, o.templatePath) && !o.templatePath.empty() && Trim(line).empty();
      else if (word == "active") ok = Bool(line, o.active);
      else if (word == "position") ok = Floats(line, &o.position.x, 3);
      else if (word == "rotation") ok = Floats(line, &o.rotation.x, 4);
      else if (word == "scale") ok = Floats(line, &o.scale.x, 3);
      else if (word == "component") {
        std::string name;
        if (!String(line, name)) return Fail(error, o.path, "a component type must be a quoted text");
        const ComponentType* type = TypeRegistry::Find(name);
        if (!type || !type->add) return Fail(error, o.path, "unknown component type '" + name + "'");
        if (type->create) {
          if (o.transformKind) return Fail(error, o.path, "a second transform kind '" + name + "'");
          if (std::type_index(type->type) != std::type_index(typeid(Transform))) o.transformKind = type;
        }
        o.components.push_back(ComponentNode{type, true, {}, line_});
        component = &o.components.back();
        continue;
      } else return Fail(error, o.path, "unknown entry '" + std::string(word) + "'");
      if (!ok) return Fail(error, o.path, "bad value for '" + std::string(word) + "'");
    }
    if (component || !stack.empty()) return Fail(error, stack.empty() ? "" : stack.back()->path, "the text ends inside an object");
    return true;
  }

  // Value parsers on the rest of a line; each consumes what it reads.
  static std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
  }
  // Cuts the first word off s and leaves the remainder in s. An empty result means that nothing
  // but blanks was left.
  static std::string_view Word(std::string_view& s) {
    s = Trim(s);
    std::size_t n = 0;
    while (n < s.size() && s[n] != ' ' && s[n] != '\t') ++n;
    std::string_view w = s.substr(0, n);
    s.remove_prefix(n);
    return w;
  }
  static bool String(std::string_view& s, std::string& out) {
    s = Trim(s);
    if (s.empty() || s[0] != '"') return false;
    out.clear();
    for (std::size_t i = 1; i < s.size(); ++i) {
      char ch = s[i];
      if (ch == '"') {
        s.remove_prefix(i + 1);
        return true;
      }
      if (ch == '\\') {
        if (++i >= s.size()) return false;
        ch = s[i] == 'n' ? '\n' : s[i];
        if (s[i] != 'n' && s[i] != '"' && s[i] != '\\') return false;
      }
      out += ch;
    }
    return false;
  }
  static bool Bool(std::string_view& s, bool& out) {
    std::string_view w = Word(s);
    if (w == "true") out = true;
    else if (w == "false") out = false;
    else return false;
    return Trim(s).empty();
  }
  template <class N>
  static bool Number(std::string_view& s, N& out) {
    std::string_view w = Word(s);
    if (w.empty()) return false;
    // The whole word must be used up: for 12x the conversion stops at the x, so the word is
    // refused, as is 1.5 for a whole number. A number too large for N fails through the error
    // code.
    auto r = std::from_chars(w.data(), w.data() + w.size(), out);
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
  }
  static bool Int(std::string_view& s, int& out) { return Number(s, out) && Trim(s).empty(); }
  // Fills n floats in a row from out, so a caller passing the address of x needs y, z and w to
  // follow it directly in memory. The finite test is needed because from_chars also accepts inf
  // and nan. Extra text after the last number fails, and out may be partly written by then.
  static bool Floats(std::string_view& s, float* out, int n) {
    for (int i = 0; i < n; ++i)
      if (!Number(s, out[i]) || !std::isfinite(out[i])) return false;
    return Trim(s).empty();
  }

  bool Fail(std::string& error, const std::string& path, const std::string& what) const {
    error = "line " + std::to_string(line_) + (path.empty() ? "" : " (" + path + ")") + ": " + what;
    return false;
  }

 private:
  bool NextLine(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = Trim(text_.substr(pos_, end - pos_));
    // Steps over the line break. A last line without one puts pos_ past the size, which the test
    // at the top takes as the end; a closing line break adds no empty line.
    pos_ = end + 1;
    ++line_;
    return true;
  }
  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 0;
  int objects_ = 0;
};

bool CheckField(const FieldNode& f, std::map<std::string, ObjectNode*>& byPath, std::string& why) {
  std::string_view v = f.value;
  switch (f.field->kind) {
    case FieldKind::Bool: {
      bool b;
      return Reader::Bool(v, b) || (why = "not true or false", false);
    }
    case FieldKind::Int:
    case FieldKind::Enum: {
      long long n;
      return (Reader::Number(v, n) && Reader::Trim(v).empty()) || (why = "not a whole number", false);
    }
    case FieldKind::Float: {
      float x;
      return Reader::Floats(v, &x, 1) || (why = "not a finite number", false);
    }
    case FieldKind::Vector2:
    case FieldKind::Vector3:
    case FieldKind::Quaternion:
    case FieldKind::Color: {
      float x[4];
      int n = f.field->kind == FieldKind::Vector2 ? 2 : f.field->kind == FieldKind::Vector3 ? 3 : 4;
      return Reader::Floats(v, x, n) || (why = "not " + std::to_string(n) + " finite numbers", false);
    }
    case FieldKind::String: {
      std::string s;
      return (Reader::String(v, s) && Reader::Trim(v).empty()) || (why = "not a quoted text", false);
    }
    case FieldKind::StringList: {
      std::string s;
      while (!Reader::Trim(v).empty())
        if (!Reader::String(v, s)) return why = "not quoted texts", false;
      return true;
    }
    case FieldKind::Reference: {
      if (Reader::Word(v) != "ref") return why = "not a reference", false;
      std::string_view rest = Reader::Trim(v);
      if (rest == "none") return true;
      std::string path;
      if (!Reader::String(v, path) || !Reader::Trim(v).empty()) return why = "not ref \"path\" or ref none", false;
      if (!byPath.count(path)) return why = "no object at '" + path + "' in this text", false;
      return true;
    }
    case FieldKind::Listeners: {
      std::string path, method;
      if (Reader::Word(v) != "listener" || !Reader::String(v, path) || !Reader::String(v, method) || !Reader::Trim(v).empty())
        return why = "not listener \"path\" \"Type.Method\"", false;
      auto target = byPath.find(path);
      if (target == byPath.end()) return why = "no object at '" + path + "' in this text", false;
      const std::size_t dot = method.rfind('.');
      const ComponentType* type = dot == std::string::npos ? nullptr : TypeRegistry::Find(std::string_view(method).substr(0, dot));
      if (!type) return why = "'" + method + "' does not name a registered Type.Method", false;
      const MethodRegistry::Entry* entry = MethodRegistry::Find(type->type, std::string_view(method).substr(dot + 1));
      if (!entry) return why = "no registered method '" + method + "'", false;
      if (entry->event != f.field->eventType) return why = "'" + method + "' takes other arguments than this event gives", false;
      if (target->second->templatePath.empty()) {
        bool has = false;
        for (auto& c : target->second->components) has = has || c.type == type;
        if (!has) return why = "the object at '" + path + "' has no " + type->name, false;
      }
      return true;
    }
    case FieldKind::Other: break;
  }
  return why = "this field cannot be read from text", false;
}

/// The component of exactly this registered type on the object, or null.
Component* ComponentOfType(GameObject* go, const ComponentType* type) {
  for (auto& c : go->components())
    if (TypeRegistry::Of(*c) == type) return c.get();
  return nullptr;
}

void BindListener(const ComponentField& f, Component& c, std::string_view v, std::map<std::string, ObjectNode*>& byPath) {
  std::string path, method;
  Reader::Word(v);
  Reader::String(v, path);
  Reader::String(v, method);
  const std::size_t dot = method.rfind('.');
  const ComponentType* type = TypeRegistry::Find(std::string_view(method).substr(0, dot));
  Component* target = ComponentOfType(byPath[path]->built, type);
  // Checked before building, except on an object cloned from a template.
  if (!target || !f.bindListener(c, *target, std::string_view(method).substr(dot + 1)))
    Log::Error("Scene text: no " + type->name + " on '" + path + "' for the listener " + method);
}

void SetField(const ComponentField& f, Component& c, std::string_view v, std::map<std::string, ObjectNode*>& byPath) {
  if (f.kind == FieldKind::Listeners) return BindListener(f, c, v, byPath);
  Scratch scratch;
  void* a = f.address ? f.address(c) : scratch.For(f);
  if (!f.address && f.get) f.get(c, a);  // parts of the value the text does not give stay as they are
  switch (f.kind) {
    case FieldKind::Bool: Reader::Bool(v, *static_cast<bool*>(a)); break;
    case FieldKind::Int:
    case FieldKind::Enum: {
      long long n = 0;
      Reader::Number(v, n);
      if (f.size == 1) *static_cast<signed char*>(a) = static_cast<signed char>(n);
      else if (f.size == 2) *static_cast<short*>(a) = static_cast<short>(n);
      else if (f.size == 4) *static_cast<int*>(a) = static_cast<int>(n);
      else std::memcpy(a, &n, 8);
      break;
    }
    case FieldKind::Float: {
      float x = 0;
      Reader::Floats(v, &x, 1);
      if (f.size == sizeof(float)) *static_cast<float*>(a) = x;
      else *static_cast<double*>(a) = x;
      break;
    }
    case FieldKind::Vector2: Reader::Floats(v, &static_cast<Vector2*>(a)->x, 2); break;
    case FieldKind::Vector3: Reader::Floats(v, &static_cast<Vector3*>(a)->x, 3); break;
    case FieldKind::Quaternion: Reader::Floats(v, &static_cast<Quaternion*>(a)->x, 4); break;
    case FieldKind::Color: Reader::Floats(v, &static_cast<Color*>(a)->r, 4); break;
    case FieldKind::String: Reader::String(v, *static_cast<std::string*>(a)); break;
    case FieldKind::StringList: {
      auto& list = *static_cast<std::vector<std::string>*>(a);
      list.clear();
      for (std::string item; !Reader::Trim(v).empty() && Reader::String(v, item);) list.push_back(item);
      break;
    }
    case FieldKind::Reference: {
      Reader::Word(v);
      std::string path;
      if (Reader::String(v, path)) f.assign(c, byPath[path]->built);
      else f.assign(c, nullptr);
      break;
    }
    case FieldKind::Other:
    case FieldKind::Listeners: break;
  }
  if (!f.address && f.set) f.set(c, a);
}

void Index(ObjectNode& n, std::map<std::string, ObjectNode*>& byPath) {
  // emplace keeps an existing entry, so when siblings share a name a reference to their path means
  // the first one in the text.
  byPath.emplace(n.path, &n);
  for (auto& c : n.children) Index(*c, byPath);
}

GameObject* Build(World& world, ObjectNode& n, Transform* parent) {
  GameObject* go = nullptr;
  if (!n.templatePath.empty()) {
    // A template reference: a clone of the template, renamed, with the text's entries on top.
    go = world.Instantiate(world.GetTemplate(n.templatePath), parent);
    go->SetName(n.name);
    if (n.hasTag) go->SetTag(n.tag);
    if (n.hasLayer) go->SetLayer(n.layer);
  } else {
    go = n.transformKind ? n.transformKind->create(world, n.name, parent) : world.CreateGameObject(n.name, parent);
    go->SetTag(n.tag);
    go->SetLayer(n.layer);
  }
  n.built = go;
  go->SetActive(n.active);
  go->transform()->SetLocalPosition(n.position);
  go->transform()->SetLocalRotation(n.rotation);
  go->transform()->SetLocalScale(n.scale);
  for (auto& c : n.children) Build(world, *c, go->transform());
  return go;
}

}  // namespace

std::string WriteSceneText(const std::vector<const GameObject*>& roots) {
  // Must stay equal to the header that Parse demands.
  std::string out = "kvscene 1\n";
  for (const GameObject* g : roots)
    if (g) WriteObject(g, 0, out);
  return out;
}

SceneTextResult LoadSceneText(World& world, std::string_view text, Transform* parent) {
  SceneTextResult result;
  std::vector<std::unique_ptr<ObjectNode>> roots;
  Reader reader(text);
  if (!reader.Parse(roots, result.error)) return result;
  std::map<std::string, ObjectNode*> byPath;
  for (auto& r : roots) Index(*r, byPath);
  // Text order of every object. Siblings may share a name, so several objects can share a path:
  // checks walk every object, not one per path.
  std::vector<ObjectNode*> order;
  for (auto& r : roots) {
    std::vector<ObjectNode*> stack{r.get()};
    while (!stack.empty()) {
      ObjectNode* n = stack.back();
      stack.pop_back();
      order.push_back(n);
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(it->get());
    }
  }
  // Every value is checked before anything is built, so a faulty text builds nothing.
  for (ObjectNode* node : order)
    if (!node->templatePath.empty() && !world.GetTemplate(node->templatePath)) {
      result.error = "(" + node->path + "): no template '" + node->templatePath + "'";
      return result;
    }
  for (ObjectNode* node : order)
    for (auto& c : node->components)
      for (auto& f : c.fields) {
        std::string why;
        if (!CheckField(f, byPath, why)) {
          result.error = "line " + std::to_string(f.line) + " (" + node->path + ": " + c.type->name + "." + f.field->name + "): " + why;
          return result;
        }
      }
  // Objects first (inactive parts keep their flag), then components in text order, then fields,
  // so references can point anywhere in the text.
  // Roots stay inactive until their fields are set, so Awake sees the loaded values.
  for (auto& r : roots) {
    result.roots.push_back(Build(world, *r, parent));
    result.roots.back()->SetActive(false);
  }
  // Every component is added before any field is set, so a reference or a listener may name a
  // component of an object later in the text.
  std::vector<std::pair<Component*, ComponentNode*>> made;
  for (ObjectNode* n : order)
    for (auto& c : n->components)
      if (Component* comp = c.type->add(*n->built)) made.emplace_back(comp, &c);
  // Fields are set in the order their type lists them (a slider's range before its value, a
  // field's rules before its text), whatever order the text gives them in.
  for (auto& [comp, c] : made) {
    std::stable_sort(c->fields.begin(), c->fields.end(), [&](const FieldNode& a, const FieldNode& b) {
      return a.field < b.field;
    });
    for (auto& f : c->fields) SetField(*f.field, *comp, f.value, byPath);
    if (!c->enabled) comp->SetEnabled(false);
  }
  for (std::size_t i = 0; i < roots.size(); ++i) result.roots[i]->SetActive(roots[i]->active);
  return result;
}

}  // namespace eng
