/*
 * Fills the type registry with the engine's component types, so that a template can name a
 * component and set its fields by text keys. Each registration joins a component name to an
 * optional binder function, which pairs keys with member pointers; enum members also get a table
 * of accepted names. Two helper templates bind the fields that several UI components share.
 * Registration runs once per process, and has to come before anything looks up one of these
 * components in the registry.
 */
#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Rigidbody.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Shared by Image and Text. It is a template because their binders are unrelated types, and the
// member pointers are taken through the concrete component T.
template <class T>
void BindGraphic(FieldBinder<T>& b) {
  b.field("color", &T::color).field("raycastTarget", &T::raycastTarget);
}

// The same arrangement for Button and InputField: the fields of their interactive state and tint
// colours, bound under one set of keys so that both read alike in a template.
template <class T>
void BindSelectable(FieldBinder<T>& b) {
  b.field("interactable", &T::interactable)
      .field("targetGraphic", &T::targetGraphic)
      .field("normalColor", &T::normalColor)
      .field("pressedColor", &T::pressedColor)
      .field("disabledColor", &T::disabledColor)
      .field("defaultSelected", &T::defaultSelected);
}

}  // namespace

// Calling this again does nothing, so any start-up path may call it without checking first. A new
// component becomes usable by name once it gets a line here.
void RegisterEngineTypes() {
  static bool registered = false;
  if (registered) return;
  // Set before the work begins, so a call made from within registration would return at once
  // instead of registering twice.
  registered = true;
  // The quoted component name and field keys are what template files spell out. They are
  // independent of the C++ names, so renaming a member is harmless to existing templates as long
  // as its key here stays the same.
  TypeRegistry::RegisterComponent<RectTransform>("RectTransform", [](FieldBinder<RectTransform>& b) {
    b.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
  });
  TypeRegistry::RegisterComponent<Canvas>("Canvas", [](FieldBinder<Canvas>& b) {
    // An enum is read by name through this table, so a new render mode needs an entry here before
    // a template can choose it.
    b.enumField("renderMode", &Canvas::renderMode,
                {{"ScreenOverlay", RenderMode::ScreenOverlay}, {"WorldSpace", RenderMode::WorldSpace}})
        .field("sortingOrder", &Canvas::sortingOrder)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("minWidth", &Canvas::minWidth);
  });
  TypeRegistry::RegisterComponent<CanvasGroup>("CanvasGroup", [](FieldBinder<CanvasGroup>& b) {
    b.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  });
  // The keys "type" and "imageType" both write the same member. Their tables must be kept equal,
  // so a new image type has to be added to both.
  TypeRegistry::RegisterComponent<Image>("Image", [](FieldBinder<Image>& b) {
    BindGraphic(b);
    b.field("sprite", &Image::sprite)
        .enumField("type", &Image::type, {{"Simple", Image::Type::Simple}, {"Filled", Image::Type::Filled}, {"Sliced", Image::Type::Sliced}})
        // A template's "type" names the component, so templates set the image's type by this name.
        .enumField("imageType", &Image::type,
                   {{"Simple", Image::Type::Simple}, {"Filled", Image::Type::Filled}, {"Sliced", Image::Type::Sliced}})
        .enumField("fillMethod", &Image::fillMethod,
                   {{"Horizontal", Image::FillMethod::Horizontal},
                    {"Vertical", Image::FillMethod::Vertical},
                    {"Radial360", Image::FillMethod::Radial360}})
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillAmount", &Image::fillAmount)
        .field("preserveAspect", &Image::preserveAspect);
  });
  // Beyond the shared graphic fields this binds the text itself, its layout limits and the nine
  // anchor names, three rows by three columns.
  TypeRegistry::RegisterComponent<Text>("Text", [](FieldBinder<Text>& b) {
    BindGraphic(b);
    b.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .enumField("alignment", &Text::alignment,
                   {{"UpperLeft", TextAnchor::UpperLeft},
                    {"UpperCenter", TextAnchor::UpperCenter},
                    {"UpperRight", TextAnchor::UpperRight},
                    {"MiddleLeft", TextAnchor::MiddleLeft},
                    {"MiddleCenter", TextAnchor::MiddleCenter},
                    {"MiddleRight", TextAnchor::MiddleRight},
                    {"LowerLeft", TextAnchor::LowerLeft},
                    {"LowerCenter", TextAnchor::LowerCenter},
                    {"LowerRight", TextAnchor::LowerRight}})
        .field("richText", &Text::richText)
        .field("bold", &Text::bold)
        .field("wrap", &Text::wrap)
        .field("minFitScale", &Text::minFitScale)
        .field("maxLines", &Text::maxLines);
  });
  // Registered without a binder: a template can add the component, but no field of it is bound
  // here.
  TypeRegistry::RegisterComponent<RectMask>("RectMask");
  // Button has no keys beyond the shared selectable ones.
  TypeRegistry::RegisterComponent<Button>("Button", [](FieldBinder<Button>& b) { BindSelectable(b); });
  // Adds to the shared selectable keys the two parts the field works with and its length limit.
  TypeRegistry::RegisterComponent<InputField>("InputField", [](FieldBinder<InputField>& b) {
    BindSelectable(b);
    b.field("textComponent", &InputField::textComponent)
        .field("placeholder", &InputField::placeholder)
        .field("characterLimit", &InputField::characterLimit);
  });
  // The background and handle are bound beside the tuning values, so a template wires up the
  // stick's parts as well as its feel.
  TypeRegistry::RegisterComponent<Joystick>("Joystick", [](FieldBinder<Joystick>& b) {
    b.field("handleRange", &Joystick::handleRange)
        .field("deadZone", &Joystick::deadZone)
        .enumField("axisOptions", &Joystick::axisOptions,
                   {{"Both", Joystick::AxisOptions::Both},
                    {"Horizontal", Joystick::AxisOptions::Horizontal},
                    {"Vertical", Joystick::AxisOptions::Vertical}})
        .field("background", &Joystick::background)
        .field("handle", &Joystick::handle);
  });
  // Only playback settings are bound; the sound to play is not among these keys.
  TypeRegistry::RegisterComponent<AudioSource>("AudioSource", [](FieldBinder<AudioSource>& b) {
    b.field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("mute", &AudioSource::mute)
        .field("fadeSamples", &AudioSource::fadeSamples);
  });
  TypeRegistry::RegisterComponent<AudioListener>("AudioListener");
  TypeRegistry::RegisterComponent<Rigidbody>("Rigidbody");
  // The keys cover the projection and which camera is the main one. Placement is not a camera
  // field here.
  TypeRegistry::RegisterComponent<Camera>("Camera", [](FieldBinder<Camera>& b) {
    b.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("aspectOverride", &Camera::aspectOverride)
        .field("isMain", &Camera::isMain);
  });
  TypeRegistry::RegisterComponent<VirtualCamera>("VirtualCamera", [](FieldBinder<VirtualCamera>& b) {
    b.field("follow", &VirtualCamera::follow)
        .field("lookAt", &VirtualCamera::lookAt)
        .field("priority", &VirtualCamera::priority)
        .field("cameraDistance", &VirtualCamera::cameraDistance)
        .field("offset", &VirtualCamera::offset)
        .field("damping", &VirtualCamera::damping);
  });
  TypeRegistry::RegisterComponent<CameraRig>("CameraRig");
  // The key "material" sets the member sharedMaterial; here the key and the member name differ, so
  // a search for one will not find the other.
  TypeRegistry::RegisterComponent<MeshRenderer>("MeshRenderer", [](FieldBinder<MeshRenderer>& b) {
    b.field("mesh", &MeshRenderer::mesh)
        .field("sortingOrder", &MeshRenderer::sortingOrder)
        .field("material", &MeshRenderer::sharedMaterial);
  });
  // Only the starting state and the playback speed can be set by key.
  TypeRegistry::RegisterComponent<Animator>("Animator", [](FieldBinder<Animator>& b) {
    b.field("defaultState", &Animator::defaultState).field("speed", &Animator::speed);
  });
}

}  // namespace engine
