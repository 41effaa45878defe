// Reading and writing the resources that a resource file keeps in its
// "Group" elements: the five brush kinds and storyboards, one element each.
//
//   <Group Name="Buttons">
//     <SolidColorBrush Name="Back" Color="0xff202020"/>
//     <TextureBrush Name="Icon" Image="icon"/>
//     <CenterStretchBrush Name="Bar" Image="bar" HeaderLength="4.00" TailerLength="4.00"
//                         Orientation="Horizontal" Flip="false"/>
//     <NineGridTextureBrush Name="Frame" Image="frame" Margin="L:4 T:4 R:4 B:4" Border="L:0 T:0 R:0 B:0"/>
//     <ClipTextureBrush Name="Fill" Image="fill" StepOrientation="Left2Right"/>
//     <Storyboard Name="FadeIn" TargetType="Visual">...</Storyboard>
//   </Group>
//
// No state: a set of operations used by UISystem's resource files. Numbers
// that read as not a number or an infinity count as 0.
#pragma once

class TiXmlElement;
class TiXmlNode;

namespace Corvane {
class IResource;
class ResourceGroup;
}  // namespace Corvane

namespace Glimmet {

class UIResourceManager {
 public:
  // Makes the element's resource and adds it to the group: the group's
  // result (it throws for a taken name). Throws Exception for an element of
  // no known kind or a missing required attribute; a resource that is not
  // added is freed.
  static bool LoadResource(const TiXmlElement* element, Corvane::ResourceGroup* group);
  // Appends the resource's element to the parent; false for null, a kind
  // this does not write (images, fonts), or a failed append.
  static bool SaveResource(Corvane::IResource* resource, TiXmlNode* parent);

 private:
  static bool LoadTextureBrush(const TiXmlElement* element, Corvane::ResourceGroup* group);
  static bool LoadSolidColorBrush(const TiXmlElement* element, Corvane::ResourceGroup* group);
  static bool LoadCenterStretchBrush(const TiXmlElement* element, Corvane::ResourceGroup* group);
  static bool LoadNineGridTextureBrush(const TiXmlElement* element, Corvane::ResourceGroup* group);
  static bool LoadClipTextureBrush(const TiXmlElement* element, Corvane::ResourceGroup* group);
  static bool LoadStoryboard(const TiXmlElement* element, Corvane::ResourceGroup* group);
  static bool SaveSolidColorBrush(Corvane::IResource* resource, TiXmlNode* parent);
  static bool SaveTextureBrush(Corvane::IResource* resource, TiXmlNode* parent);
  static bool SaveCenterStretchBrush(Corvane::IResource* resource, TiXmlNode* parent);
  static bool SaveNineGridTextureBrush(Corvane::IResource* resource, TiXmlNode* parent);
  static bool SaveClipTextureBrush(Corvane::IResource* resource, TiXmlNode* parent);
};

}  // namespace Glimmet
