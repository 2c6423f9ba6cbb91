#pragma once

#include <memory>
#include <string>

#include "engine/scene/Node.h"

namespace wb {

/// An object template: a node tree outside every world. Its behaviours never run; Instantiate copies
/// it, field values included, into a world. Pools key on the template's identity.
class Template {
  public:
    explicit Template(std::string name) : root_(std::make_unique<Node>(std::move(name))) {}
    Node& Root() { return *root_; }
    const Node& Root() const { return *root_; }
    const std::string& Name() const { return root_->name; }

  private:
    std::unique_ptr<Node> root_;
};

using TemplatePtr = std::shared_ptr<Template>;

}  // namespace wb
