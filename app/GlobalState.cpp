#include "app/GlobalState.hpp"

const char* AppActivityClassName = PM_APP_ACTIVITY_CLASS_NAME;
