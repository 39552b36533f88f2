/* Stand-in: the user-mode HID declarations are enough for the DirectInput tests built here. */
#include <hidsdi.h>
