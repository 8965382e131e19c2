/*
 * Implements the render command. It first takes the --size, --mode, --effect and --set options out
 * of context.args, so that only the two positional paths remain when their count is checked. It
 * then builds a TwImage, applies an optional effect preset, and lays any KEY=VALUE settings over
 * that preset. Only after that does it load the input photo, render it at a target size and write
 * the file in the type that the output's extension names. Bad arguments return cli::kUsage, while
 * a missing preset or a read or write failure returns cli::kFailed, each with a message on
 * context.err.
 */
#include "CliCommand.h"

#include "TwEffectDictionary.h"
#include "TwImage.h"
#include "TwImageSerializer.h"
#include "TwImageSettingKeys.h"
#include "TwNumbers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>

namespace {

constexpr const char* kUsage =
    "usage: folioset-cli render IN OUT --size WxH [--mode fit|fill|stretch] [--effect NAME] [--set KEY=VALUE ...]\n";

// Splits text such as "800x600" at the first 'x' and parses both sides. Each side must be 1 to
// 100000. Width and height are written only when the whole check passes, so "0x600" or text with
// no 'x' leaves them untouched and returns false.
bool parseSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    const auto w = TwParseInteger(text.substr(0, x));
    const auto h = TwParseInteger(text.substr(x + 1));
    if (!w || !h || *w < 1 || *h < 1 || *w > 100000 || *h > 100000) return false;
    width = static_cast<int>(*w);
    height = static_cast<int>(*h);
    return true;
}

int usage(cli::Context& context, const std::string& why) {
    context.err << "folioset-cli render: " << why << "\n" << kUsage;
    return cli::kUsage;
}

}  // namespace

static int runRender(cli::Context& context) {
    auto& args = context.args;
    std::string sizeText, mode = "fit";
    if (!cli::takeOption(args, "--size", sizeText)) return usage(context, "--size WxH is required");
    // The find guard keeps an absent --mode at the "fit" default. Only a --mode that takeOption
    // cannot take becomes a usage error. The same pattern guards --effect.
    if (std::find(args.begin(), args.end(), "--mode") != args.end() && !cli::takeOption(args, "--mode", mode))
        return usage(context, "--mode needs fit, fill or stretch");
    std::string effect;
    if (std::find(args.begin(), args.end(), "--effect") != args.end() && !cli::takeOption(args, "--effect", effect))
        return usage(context, "--effect needs a preset name (see folioset-cli effects)");
    std::vector<std::string> settings;
    // Repeated --set options are collected in the order given until takeOption finds no more, so
    // later settings are applied after earlier ones.
    for (std::string setting; cli::takeOption(args, "--set", setting);) settings.push_back(setting);
    int width = 0, height = 0;
    if (!parseSize(sizeText, width, height)) return usage(context, "bad size \"" + sizeText + "\"");
    if (mode != "fit" && mode != "fill" && mode != "stretch") return usage(context, "bad mode \"" + mode + "\"");
    // Every option has been removed by now, so exactly the input and output paths must remain.
    if (args.size() != 2) return usage(context, "needs an input and an output file");
    const std::filesystem::path input = args[0], output = args[1];
    // The output's extension alone picks the written file type. The input's type is only tested
    // when the photo is loaded.
    const auto type = TwImageFileTypeFromExtension(output.extension().string());
    if (!type) return usage(context, "the output must end in .jpg, .png, .gif, .bmp, .tif or .ico");

    TwImage image;
    if (!effect.empty()) {
        TwEffectDictionary::loadFromMainBundle("defaulteffects.xml");
        const auto preset = TwEffectDictionary::getDictionaryByTitle(effect);
        if (!preset) {
            context.err << "folioset-cli render: no effect preset named \"" << effect
                        << "\" (see folioset-cli effects)\n";
            return cli::kFailed;
        }
        // The preset is applied to the image before the photo is loaded, and before any --set
        // value.
        TwImageSerializer::setTwImageEffectFromDictionary(*preset, image);
    }
    // Single settings go on top of the preset.
    for (const std::string& setting : settings) {
        const auto equals = setting.find('=');
        // A setting without '=' is rejected. The text before the first '=' is the key, and
        // everything after it, including any further '=', is the value.
        if (equals == std::string::npos ||
            !TwApplyImageSetting(image, setting.substr(0, equals), setting.substr(equals + 1)))
            return usage(context, "bad setting \"" + setting + "\"");
    }
    if (!image.loadImageFromFile(input.string())) {
        context.err << "folioset-cli render: cannot read " << input.string() << " as a photo\n";
        return cli::kFailed;
    }
    // For stretch and fill the target is the requested box itself. Fill also passes true to the
    // renderer below.
    TwSize target{static_cast<float>(width), static_cast<float>(height)};
    if (mode == "fit") {
        // Fit scales by the smaller of the two ratios so the whole photo lies inside the box. For
        // example, a 4000x3000 photo in an 800x800 box gives min(0.2, 0.2667) = 0.2, which makes
        // an 800x600 target.
        const double scale = std::min(static_cast<double>(width) / image.getSourceImageWidthAsInt(),
                                      static_cast<double>(height) / image.getSourceImageHeightAsInt());
        target = {static_cast<float>(image.getSourceImageWidthAsInt() * scale),
                  static_cast<float>(image.getSourceImageHeightAsInt() * scale)};
    }
    const TwPlatformImage result = image.getResultImageWithoutCaching(target, mode == "fill");
    const TwWriteResult written = TwWriteImageFile(result, output, *type);
    if (!written) {
        context.err << "folioset-cli render: " << written.error << "\n";
        return cli::kFailed;
    }
    // Prints the size of the image actually rendered, which for fit can be smaller than the
    // requested box.
    context.out << output.string() << " " << result.width() << "x" << result.height() << "\n";
    return cli::kOk;
}

FOLIOSET_CLI_COMMAND("render", "IN OUT --size WxH [--mode fit|fill|stretch] [--effect NAME] [--set KEY=VALUE ...]",
                     "render one photo through the image model", runRender);
