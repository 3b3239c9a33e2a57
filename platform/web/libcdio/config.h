/* libcdio's configuration for WebAssembly (emscripten): what configure would find there,
   with no optical drive of any system, only images. */
#define HAVE_STDBOOL_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STDIO_H 1
#define HAVE_STRING_H 1
#define HAVE_STRINGS_H 1
#define HAVE_STDARG_H 1
#define HAVE_INTTYPES_H 1
#define HAVE_LIMITS_H 1
#define HAVE_ERRNO_H 1
#define HAVE_FCNTL_H 1
#define HAVE_UNISTD_H 1
#define HAVE_SYS_STAT_H 1
#define HAVE_SYS_TYPES_H 1
#define HAVE_SYS_PARAM_H 1
#define HAVE_SNPRINTF 1
#define HAVE_VSNPRINTF 1
#define HAVE_STRNDUP 1
/* With a 64-bit off_t, fseeko reaches offsets that a 32-bit long, as WebAssembly's 32-bit memory
   model has, could not hold: those from 2 GB on. */
#define HAVE_FSEEKO 1
#define HAVE_FTRUNCATE 1
#define HAVE_GMTIME_R 1
#define HAVE_LOCALTIME_R 1
#define HAVE_TIMEGM 1
#define HAVE_TM_GMTOFF 1
#define HAVE_STRUCT_TM_TM_ZONE 1
#define HAVE_REALPATH 1
#define HAVE_READLINK 1
#define HAVE_S_ISLNK 1
#define HAVE_S_ISSOCK 1
#define HAVE_SETENV 1
#define HAVE_UNSETENV 1
#define HAVE_RAND 1
#define HAVE_DRAND48 1
/* Joliet and Rock Ridge are the ISO 9660 extensions that carry long file names. */
#define HAVE_JOLIET 1
#define HAVE_ROCK 1
/* Feature macros like this one count only if defined before the first system header is included. */
#define _FILE_OFFSET_BITS 64
#define PACKAGE "libcdio"
#define PACKAGE_VERSION "2.1.0"
#define VERSION "2.1.0"
#define LIBCDIO_SOURCE_PATH ""
#define HAVE_ICONV 1
#define ICONV_CONST
#define EMPTY_ARRAY_SIZE
