// The windows' icons: the configured images, decoded as GTK gets them.
#include "shell/host/window_icons.h"

#include <gtest/gtest.h>

#include "shell/config/app_config.h"

namespace {

TEST(WindowIcons, TheConfiguredIconsDecodeAtTheirSizes) {
  auto config = config::build_app_config();
  ASSERT_TRUE(config) << config.error().describe();
  EXPECT_EQ(config->icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png"}));
  auto sizes = shell::window_icon_sizes(config->window_icons);
  ASSERT_TRUE(sizes) << sizes.error().describe();
  // Sizes are real pixels in the configured order, so the 128x128@2x image gives 256 by 256.
  EXPECT_EQ(*sizes, (std::vector<std::pair<int, int>>{{32, 32}, {128, 128}, {256, 256}}));
}

TEST(WindowIcons, AnImageThatDoesNotDecodeIsNamed) {
  auto config = config::build_app_config();
  ASSERT_TRUE(config);
  std::vector<std::string_view> images = config->window_icons;
  // The shortened view copies nothing: it points into the image bytes that config refers to.
  std::string_view broken = images.at(0).substr(0, 40);  // the header and no pixels
  // Placed between good images, at index 1, the broken one must be reported as icon 2: the message
  // counts from one.
  images.insert(images.begin() + 1, broken);
  auto sizes = shell::window_icon_sizes(images);
  ASSERT_FALSE(sizes);
  EXPECT_TRUE(sizes.error().message.starts_with("window icon 2 does not decode: ")) << sizes.error().message;
}

}  // namespace
