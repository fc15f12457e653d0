/*
 * Decides whether a rendering still looks like its stored picture, and leaves evidence when it
 * doesn't. The stored file is either overwritten, when redrawing is asked for, or loaded and
 * compared pixel by pixel, while a second image marking the differences is filled in along the
 * way. On failure, both the rendering and that image are written to a folder under the working
 * directory, and the message names all three files.
 */
#include "ReferencePicture.h"

#include <cstdlib>

namespace quorl::test
{
namespace
{
    // Blends on anti-aliased edges round either way by a level or two; a changed stroke, glyph or
    // colour moves pixels by far more.
    constexpr int levelsOfNoise = 6;

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        // A FileOutputStream appends to a file that exists, so without this the old picture would
        // stay in front of the new one.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        return stream.openedOk() && png.writeImageToStream (image, stream);
    }

    // Takes the worst channel rather than a sum, so four channels each off by 2 count as 2, within
    // the noise, and not as 8. Alpha counts like a colour.
    int largestChannelDifference (juce::Colour a, juce::Colour b)
    {
        return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
    }
} // namespace

::testing::AssertionResult matchesReferencePicture (const juce::Image& actual, const juce::String& name)
{
    const auto reference = juce::File (QUORL_REFERENCE_PICTURES).getChildFile (name + ".png");
    // Being set is what counts, whatever the value, even an empty one. Nothing is compared in this
    // mode.
    if (std::getenv ("QUORL_REDRAW_REFERENCE_PICTURES") != nullptr)
        return writePng (actual, reference) ? ::testing::AssertionSuccess() << "redrew " << reference.getFullPathName()
                                            : ::testing::AssertionFailure() << "cannot write " << reference.getFullPathName();

    const auto expected = juce::ImageFileFormat::loadFrom (reference);
    if (! expected.isValid())
        return ::testing::AssertionFailure() << "no reference picture " << reference.getFullPathName()
                                             << " (scripts/redraw-reference-pictures.sh draws it)";

    // Starts out cleared, and stays blank if the sizes differ: the comparison is then skipped and
    // the failure reports 0 pixels, with the two sizes telling the reason.
    juce::Image difference (juce::Image::ARGB, actual.getWidth(), actual.getHeight(), true);
    int mismatches = 0, largest = 0;
    if (expected.getBounds() == actual.getBounds())
    {
        for (int y = 0; y < actual.getHeight(); ++y)
            for (int x = 0; x < actual.getWidth(); ++x)
            {
                const auto delta = largestChannelDifference (actual.getPixelAt (x, y), expected.getPixelAt (x, y));
                largest = juce::jmax (largest, delta);
                mismatches += delta > levelsOfNoise ? 1 : 0;
                // Mismatches in full red, noise in faint grey, the reference dimmed behind both.
                difference.setPixelAt (x, y, delta > levelsOfNoise ? juce::Colours::red
                                             : delta > 0           ? juce::Colour::greyLevel (0.5f)
                                                                   : expected.getPixelAt (x, y).withMultipliedBrightness (0.25f));
            }
        // Reached only with equal sizes, so no mismatches means a match, even if noise made
        // `largest` as much as 6.
        if (mismatches == 0)
            return ::testing::AssertionSuccess();
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("picture-mismatches");
    folder.createDirectory();
    const auto actualFile = folder.getChildFile (name + "-actual.png");
    const auto differenceFile = folder.getChildFile (name + "-difference.png");
    writePng (actual, actualFile);
    writePng (difference, differenceFile);

    return ::testing::AssertionFailure() << name << ": " << mismatches << " pixels differ by more than " << levelsOfNoise
                                         << " levels (at most " << largest << "); the picture is "
                                         << expected.getWidth() << "x" << expected.getHeight() << ", the rendering "
                                         << actual.getWidth() << "x" << actual.getHeight() << ".\n  actual:     "
                                         << actualFile.getFullPathName() << "\n  difference: "
                                         << differenceFile.getFullPathName() << "\n  reference:  "
                                         << reference.getFullPathName();
}
} // namespace quorl::test
