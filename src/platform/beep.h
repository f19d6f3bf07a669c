#pragma once

// The default system beep (the end of a search).
void systemBeep();
