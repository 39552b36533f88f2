/* Stand-in: the user-mode HID class codes are enough for the DirectInput tests built here. */
#include <hidclass.h>
