// `RowName`, which names each instance of a parameterised test after its row.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace tarnwick::testing {

/// Names each instance of a parameterised test after its row's `name` field, which must be
/// unique in the suite and hold only letters, digits and "_".
struct RowName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return info.param.name;
  }
};

}  // namespace tarnwick::testing
