// The day this build was compiled, as "Apr  4 2025".
#pragma once

const char* buildDate();
