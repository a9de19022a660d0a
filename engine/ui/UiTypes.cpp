/*
 * Runs the type descriptions of the UI classes and gives the UI enums their names, all in one
 * call. Each StaticType result is dropped; the call is made for what it sets up. The enum tables
 * are written by hand and pair a string with a value, so a new enumerator has no name here until a
 * row is added for it.
 */
#include "engine/ui/UiTypes.h"

#include "engine/input/Input.h"
#include "engine/ui/BaseMeshEffect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/DropdownItem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Outline.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace skiff {
void RegisterUiTypes() {
  Canvas::StaticType();
  CanvasScaler::StaticType();
  CanvasGroup::StaticType();
  Graphic::StaticType();
  Image::StaticType();
  RawImage::StaticType();
  Text::StaticType();
  GraphicRaycaster::StaticType();
  BaseMeshEffect::StaticType();
  Shadow::StaticType();
  Outline::StaticType();
  RectMask2D::StaticType();
  PointerEventData::StaticType();
  RectTransformUtility::StaticType();
  ScrollView::StaticType();
  Scrollbar::StaticType();
  // The compiler checks the values but not the strings: renaming MovementType::Elastic in the enum
  // breaks the build here, while a misspelt name in quotes still compiles.
  DeclareEnum<MovementType>("MovementType", {{"Unrestricted", MovementType::Unrestricted},
                                             {"Elastic", MovementType::Elastic},
                                             {"Clamped", MovementType::Clamped}});
  // Has the same four names as SliderDirection but is a separate C++ type, so it needs its own
  // table; a change to one does not reach the other.
  DeclareEnum<ScrollbarDirection>("ScrollbarDirection", {{"LeftToRight", ScrollbarDirection::LeftToRight},
                                                         {"RightToLeft", ScrollbarDirection::RightToLeft},
                                                         {"BottomToTop", ScrollbarDirection::BottomToTop},
                                                         {"TopToBottom", ScrollbarDirection::TopToBottom}});
  LayoutGroup::StaticType();
  HorizontalOrVerticalLayoutGroup::StaticType();
  HorizontalLayoutGroup::StaticType();
  VerticalLayoutGroup::StaticType();
  GridLayoutGroup::StaticType();
  LayoutElement::StaticType();
  ContentSizeFitter::StaticType();
  DeclareEnum<GridConstraint>("GridConstraint", {{"Flexible", GridConstraint::Flexible},
                                                 {"FixedColumnCount", GridConstraint::FixedColumnCount},
                                                 {"FixedRowCount", GridConstraint::FixedRowCount}});
  DeclareEnum<FitMode>("FitMode", {{"Unconstrained", FitMode::Unconstrained},
                                   {"MinSize", FitMode::MinSize},
                                   {"PreferredSize", FitMode::PreferredSize}});
  // The input types are registered from here, so a caller of this function gets them along with
  // the UI ones.
  RegisterInputTypes();
  // The event classes derive from Object and come from the class macro in UiEvent.h. A new event
  // needs an entry in three places: the macro line there, its definition in UiEvent.cpp and a call
  // here.
  ButtonClickedEvent::StaticType();
  ToggleEvent::StaticType();
  SliderEvent::StaticType();
  InputFieldEvent::StaticType();
  DropdownEvent::StaticType();
  // Toggle's definition passes Selectable::StaticType() as its base, so a derived type asks for
  // its base by itself and does not depend on this line for it.
  Selectable::StaticType();
  Button::StaticType();
  Toggle::StaticType();
  // Toggle's group property takes a ToggleGroup and the group's methods take a Toggle, so neither
  // order of these two lines puts every mentioned type first.
  ToggleGroup::StaticType();
  Slider::StaticType();
  InputField::StaticType();
  DropdownItem::StaticType();
  Dropdown::StaticType();
  DeclareEnum<SliderDirection>("SliderDirection", {{"LeftToRight", SliderDirection::LeftToRight},
                                                   {"RightToLeft", SliderDirection::RightToLeft},
                                                   {"BottomToTop", SliderDirection::BottomToTop},
                                                   {"TopToBottom", SliderDirection::TopToBottom}});
  DeclareEnum<ContentType>("ContentType", {{"Standard", ContentType::Standard},
                                           {"IntegerNumber", ContentType::IntegerNumber},
                                           {"DecimalNumber", ContentType::DecimalNumber},
                                           {"Alphanumeric", ContentType::Alphanumeric},
                                           {"Name", ContentType::Name},
                                           {"EmailAddress", ContentType::EmailAddress},
                                           {"Password", ContentType::Password}});
  DeclareEnum<LineType>("LineType", {{"SingleLine", LineType::SingleLine},
                                     {"MultiLineSubmit", LineType::MultiLineSubmit},
                                     {"MultiLineNewline", LineType::MultiLineNewline}});
  // The order of the rows has no effect on drawing; ModeRank in UiSystem.cpp decides that, with
  // WorldSpace 0, ScreenSpaceCamera 1 and ScreenSpaceOverlay 2. A mode added to the enum also
  // needs a case there, or it ranks as 2 with the overlays.
  DeclareEnum<RenderMode>("RenderMode", {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                         {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                         {"WorldSpace", RenderMode::WorldSpace}});
  DeclareEnum<ScaleMode>("ScaleMode", {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                                       {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}});
  DeclareEnum<ScreenMatchMode>("ScreenMatchMode", {{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
                                                   {"Expand", ScreenMatchMode::Expand},
                                                   {"Shrink", ScreenMatchMode::Shrink}});
  DeclareEnum<ImageType>("ImageType", {{"Simple", ImageType::Simple},
                                       {"Sliced", ImageType::Sliced},
                                       {"Tiled", ImageType::Tiled},
                                       {"Filled", ImageType::Filled}});
  DeclareEnum<FillMethod>("FillMethod", {{"Horizontal", FillMethod::Horizontal},
                                         {"Vertical", FillMethod::Vertical},
                                         {"Radial90", FillMethod::Radial90},
                                         {"Radial180", FillMethod::Radial180},
                                         {"Radial360", FillMethod::Radial360}});
  // Three heights times three sides make nine rows. TextSettings::alignment holds one of these as
  // a plain int, defaulting to 0, so the enum's numeric values matter as well as the names.
  DeclareEnum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                         {"UpperCenter", TextAnchor::UpperCenter},
                                         {"UpperRight", TextAnchor::UpperRight},
                                         {"MiddleLeft", TextAnchor::MiddleLeft},
                                         {"MiddleCenter", TextAnchor::MiddleCenter},
                                         {"MiddleRight", TextAnchor::MiddleRight},
                                         {"LowerLeft", TextAnchor::LowerLeft},
                                         {"LowerCenter", TextAnchor::LowerCenter},
                                         {"LowerRight", TextAnchor::LowerRight}});
  // The two wrap modes share the name Overflow but are distinct enum classes, each with its own
  // table. TextSettings starts with Wrap across and Overflow down, so by default long lines break
  // and extra lines are not truncated.
  DeclareEnum<HorizontalWrapMode>("HorizontalWrapMode",
                                  {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}});
  DeclareEnum<VerticalWrapMode>("VerticalWrapMode",
                                {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}});
}
}  // namespace skiff
