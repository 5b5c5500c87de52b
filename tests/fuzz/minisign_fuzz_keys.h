#pragma once

#include <string_view>

// A test publisher's key and two signatures of the content "release" made with it by minisign
// (prehashed and legacy); its secret key was thrown away. The same texts seed the corpora.
namespace ferrybox::fuzz {

inline constexpr std::string_view kPublicKeyLine =
    "RWT/od2VdfuFMuZ7jBSMJ3CwT8sKr1DvRIJ8PSr/UfPo1K5FXX8yePyh";

inline constexpr std::string_view kSignedContent = "release";

inline constexpr std::string_view kPrehashedSignature =
    "untrusted comment: signature from minisign secret key\n"
    "RUT/od2VdfuFMiioNTclYRIC/LGBXwhUjJ7QxfQMkMa/"
    "gDAbpgcQrocGoPeqJ6aXWw91oo1Sq4hzttfitJ3SQaN7A8urxqSoRAQ=\n"
    "trusted comment: timestamp:1 file:rel.bin\n"
    "EaAhsw3SSu+iqQymJScd2fXXRo3jWFmCZW2GRR2SmsSlhALw9qJHy6RQ9/XmUAT/cKajnPxRr3UwDgpUOlPdAw==\n";

inline constexpr std::string_view kLegacySignature =
    "untrusted comment: signature from minisign secret key\n"
    "RWT/od2VdfuFMi1XAp3B6q9sGuI4TtwYJ5rM2RQv2fh8m/"
    "5gON8t0RALgiR2mRQv5jQWDWP7f+rZjnQO+AK9cZ7V3S2Y3zZ5aQY=\n"
    "trusted comment: legacy\n"
    "y5TRazPy7Cd0suTwAu15I7Ii/aRkuF57/UTlqvQLumpMFdhVMB3wIYiKXch2Ve4z2IRYhgiKL0obXO3Qdje5Aw==\n";

}  // namespace ferrybox::fuzz
