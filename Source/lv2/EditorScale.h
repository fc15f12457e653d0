#pragma once

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <memory>
#include <vector>

namespace quorl::lv2
{
/** The framework's LV2 editor takes its scale from the host's ui:scaleFactor alone, so in a host
    that passes none (jalv) it stays at 100 % on a HiDPI desktop. There the editor is drawn at the
    desktop's own scale, as the standalone app is. Where the host is a GTK one whose window sizes
    count in units of several pixels (GDK_SCALE), its embedding reads the editor's window size as
    such units and sets the window to that many pixels: the editor then tells the host its size in
    those units, and keeps its window at its size in pixels. */
class EditorScale
{
public:
    struct Desktop
    {
        double whole = 1.0;     ///< the scale everything is drawn at
        int pixelsPerUnit = 1;  ///< how many pixels a unit of the host's window sizes spans
    };

    /** GDK_SCALE where it is set, as GTK reads it before the desktop's XSETTINGS manager, and what
        that manager announces. */
    static Desktop ofThisDesktop();

    /** The features to make the editor with: the host's, with the desktop's scale added where they
        hold no ui:scaleFactor. Keeps what they point to until the editor is made. */
    EditorScale (const std::vector<LV2_Feature>& hostFeatures, Desktop desktop);
    ~EditorScale();

    const LV2_Feature* const* features() const noexcept { return list.data(); }

    /** Once the framework made the editor and its window: from then on, until forget() is called
        for it, its sizes are given to the host in the host's units. */
    void keepFor (LV2UI_Handle editor, LV2UI_Widget window);
    static void forget (LV2UI_Handle editor);

    /** The framework's ui:resize and idle interfaces, with the host's units taken care of. */
    static const void* interfaceFor (const char* uri, const void* frameworks);

    class InHostUnits;

private:
    std::vector<LV2_Feature> translated;
    std::vector<const LV2_Feature*> list;
    std::vector<LV2_Options_Option> options;
    float scaleFactor = 1.0f;
    std::unique_ptr<InHostUnits> units;
};
} // namespace quorl::lv2
