#include "packages/ads/AdUi.h"

#include "engine/ui/UIRect.h"

namespace wb {

Node& AdRect(Node& parent, std::string name, const AdRectPlacement& placement) {
    Node& node = parent.CreateChild(std::move(name));
    auto& rect = node.AddComponent<UIRect>();
    rect.SetAnchors(placement.anchorMin, placement.anchorMax);
    rect.pivot = placement.pivot;
    rect.SetAnchoredPosition(placement.position);
    rect.sizeDelta = placement.size;
    return node;
}

Image& AdFill(Node& node, Color color, float cornerRadius) {
    auto& image = node.AddComponent<Image>();
    image.color = color;
    if (cornerRadius > 0.0f) {
        image.type = ImageType::Rounded;
        image.cornerRadius = cornerRadius;
    }
    return image;
}

Text& AdLabel(Node& node, std::string text, float fontSize, Color color) {
    auto& label = node.AddComponent<Text>();
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.color = color;
    label.alignment = TextAnchor::MiddleCenter;
    label.raycastTarget = false;
    return label;
}

}  // namespace wb
