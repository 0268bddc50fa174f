// Tests of the settings the program is built with: its one window, its product description, and the
// release build's refusal of the automation argument.
#include "app/configuration.hpp"

#include <gtest/gtest.h>

namespace tarnwick::testing {
namespace {

const AssetTable kEmptyTable{};

TEST(Configuration, DescribesTheOneWindow) {
  const ApplicationSettings settings = compiled_settings(kEmptyTable);
  EXPECT_EQ(settings.assets, &kEmptyTable);
  ASSERT_EQ(settings.windows.size(), 1u);
  const WindowDescription& window = settings.windows[0];
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.page_path, "index.html");
  EXPECT_EQ(window.title, "files");
  EXPECT_EQ(window.width, 800);
  EXPECT_EQ(window.height, 600);
  EXPECT_EQ(window.first_call, "open_root");
  EXPECT_FALSE(settings.command_handler) << "the entry point sets the handler";
}

TEST(Configuration, DescribesTheProduct) {
  const ProductInfo product = compiled_settings(kEmptyTable).product;
  EXPECT_EQ(product.name, "tarnwick");
  EXPECT_EQ(product.version, "0.0.0");
  EXPECT_EQ(product.version_numbers, (std::array<unsigned, 3>{0, 0, 0}));
  EXPECT_EQ(product.authors, "you");
  EXPECT_EQ(product.description, "A small, fast desktop file explorer");
  EXPECT_EQ(product.application_id, "org.tarnwick.files");
}

TEST(Configuration, TheReleaseProgramIgnoresTheAutomationArgument) {
  // This test program is built without the automation switch, like the release program.
  char program[] = "tarnwick";
  char argument[] = "--automation";
  char* arguments[] = {program, argument, nullptr};
  EXPECT_EQ(automation_requested(2, arguments), Automation::off);
}

}  // namespace
}  // namespace tarnwick::testing
