/*
 * Builds its sentence from the error the profile layer holds at that moment, so call it directly
 * after the failed write.
 */
#include "settings/SaveFailure.h"

#include "platform/PrivateProfile.h"

namespace settings {

std::string SaveFailureText(const std::string& what) {
    const platform::ProfileError& error = platform::LastProfileError();
    return "Velmora could not save " + what + " to " + error.Path + ": " + error.Reason +
           ". Your earlier settings are unchanged.";
}

} // namespace settings
