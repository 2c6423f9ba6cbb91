/*
 * Helpers that build the pieces of an ad screen. AdRect makes and places a child node, while
 * AdFill and AdLabel add one component to the node they are given. Each returns a reference, so a
 * caller can adjust the result further.
 */
#include "packages/ads/AdUi.h"

#include "engine/ui/UIRect.h"

namespace wb {

Node& AdRect(Node& parent, std::string name, const AdRectPlacement& placement) {
    Node& node = parent.CreateChild(std::move(name));
    auto& rect = node.AddComponent<UIRect>();
    rect.SetAnchors(placement.anchorMin, placement.anchorMax);
    rect.settings.pivot = placement.pivot;
    rect.SetAnchoredPosition(placement.position);
    rect.settings.sizeDelta = placement.size;
    return node;
}

Image& AdFill(Node& node, Color color, float cornerRadius) {
    auto& image = node.AddComponent<Image>();
    image.settings.color = color;
    // Zero or a negative radius leaves the image's own default type in place.
    if (cornerRadius > 0.0f) {
        image.settings.type = ImageType::Rounded;
        image.settings.cornerRadius = cornerRadius;
    }
    return image;
}

Text& AdLabel(Node& node, std::string text, float fontSize, Color color) {
    auto& label = node.AddComponent<Text>();
    label.settings.text = std::move(text);
    label.settings.fontSize = fontSize;
    label.settings.color = color;
    label.settings.alignment = TextAnchor::MiddleCenter;
    // Lets a press pass through the text to whatever lies behind it.
    label.settings.raycastTarget = false;
    return label;
}

}  // namespace wb
