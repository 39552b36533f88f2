/* Build-time HLSL compiler: turns one shader entry point into DXBC bytecode and writes it as a C++ header
 * holding a byte array, so the renderer embeds its shaders without any runtime compiler.
 * Usage: hlslc <source.hlsl> <entry point> <profile> <output header> <array name> */
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vkd3d_shader.h>

/* The debug channels of the compiler library read their switches from this environment variable. */
const char *const vkd3d_dbg_env_name = "KELVANE_HLSLC_DEBUG";

/* Paths are handed over from the Unix build; under Wine a Unix absolute path lives on drive Z:. */
static FILE *open_path(const char *path, const char *mode)
{
    if (path[0] == '/')
    {
        /* Two characters for "Z:" and one for the terminator: "/a" needs 5 bytes. */
        size_t n = strlen(path) + 3;
        char *dos = malloc(n);
        FILE *f;
        if (!dos) return NULL;
        snprintf(dos, n, "Z:%s", path);
        f = fopen(dos, mode);
        free(dos);
        return f;
    }
    return fopen(path, mode);
}

static char *read_file(const char *path, size_t *size)
{
    FILE *f = open_path(path, "rb");
    char *data;
    long n;
    if (!f) return NULL;
    /* Seeks to the end to learn the size, then back to the start so that the read below gets the
       whole file. */
    if (fseek(f, 0, SEEK_END) || (n = ftell(f)) < 0 || fseek(f, 0, SEEK_SET))
    {
        fclose(f);
        return NULL;
    }
    /* The extra byte is for the terminator and also keeps an empty file from asking for zero
       bytes, where malloc may return null. */
    data = malloc((size_t)n + 1);
    if (data && fread(data, 1, (size_t)n, f) != (size_t)n)
    {
        free(data);
        data = NULL;
    }
    fclose(f);
    if (data)
    {
        /* The terminator is not counted in size, so the data serves both as text and as counted
           bytes. */
        data[n] = 0;
        *size = (size_t)n;
    }
    return data;
}

/* #include "x" is looked up next to the main source file, whatever the working directory is. */
static char source_dir[1024];

/* The compiler calls this for each #include. The buffer from read_file passes to the library
   through out and returns to close_include, which frees it. The parent's text is not used, so an
   include within an include is looked up from the same folder. */
static int open_include(const char *filename, bool local, const char *parent_data, void *context,
        struct vkd3d_shader_code *out)
{
    char path[2048];
    size_t size = 0;
    char *data;

    /* Absolute names and names with a drive letter are used as they stand. Testing filename[0]
       first keeps the look at filename[1] inside the string. */
    if (filename[0] == '/' || filename[0] == '\\' || (filename[0] && filename[1] == ':'))
        snprintf(path, sizeof(path), "%s", filename);
    else
        snprintf(path, sizeof(path), "%s%s", source_dir, filename);
    if (!(data = read_file(path, &size)))
        return VKD3D_ERROR_NOT_FOUND;
    out->code = data;
    out->size = size;
    return VKD3D_OK;
}

static void close_include(const struct vkd3d_shader_code *code, void *context)
{
    free((void *)code->code);
}

int main(int argc, char **argv)
{
    struct vkd3d_shader_preprocess_info preprocess_info = {0};
    struct vkd3d_shader_hlsl_source_info hlsl_info = {0};
    struct vkd3d_shader_compile_info info = {0};
    struct vkd3d_shader_compile_option options[1];
    struct vkd3d_shader_code out = {0};
    char *messages = NULL;
    const unsigned char *bytes;
    size_t size = 0, i;
    char *source;
    FILE *f;
    int ret;

    if (argc != 6)
    {
        fprintf(stderr, "usage: hlslc <source.hlsl> <entry point> <profile> <output header> <array name>\n");
        return 2;
    }
    if (!(source = read_file(argv[1], &size)))
    {
        fprintf(stderr, "hlslc: cannot read %s\n", argv[1]);
        return 1;
    }

    snprintf(source_dir, sizeof(source_dir), "%s", argv[1]);
    {
        /* Cuts behind the last separator of either kind and keeps it, since open_include joins the
           two parts directly: "shaders/blur.hlsl" leaves "shaders/". Without a separator the
           folder is empty and includes come from the working directory. */
        char *slash = strrchr(source_dir, '/'), *backslash = strrchr(source_dir, '\\');
        if (backslash > slash) slash = backslash;
        if (slash) slash[1] = 0;
        else source_dir[0] = 0;
    }

    preprocess_info.type = VKD3D_SHADER_STRUCTURE_TYPE_PREPROCESS_INFO;
    preprocess_info.pfn_open_include = open_include;
    preprocess_info.pfn_close_include = close_include;

    hlsl_info.type = VKD3D_SHADER_STRUCTURE_TYPE_HLSL_SOURCE_INFO;
    /* The structures form a chain through next: info leads to hlsl_info, which leads to
       preprocess_info. The library tells them apart by their type field, and all must live until
       the compile call returns. */
    hlsl_info.next = &preprocess_info;
    hlsl_info.entry_point = argv[2];
    hlsl_info.profile = argv[3];

    options[0].name = VKD3D_SHADER_COMPILE_OPTION_API_VERSION;
    options[0].value = VKD3D_SHADER_API_VERSION_1_14;

    info.type = VKD3D_SHADER_STRUCTURE_TYPE_COMPILE_INFO;
    info.next = &hlsl_info;
    info.source.code = source;
    info.source.size = size;
    info.source_type = VKD3D_SHADER_SOURCE_HLSL;
    info.target_type = VKD3D_SHADER_TARGET_DXBC_TPF;
    info.options = options;
    info.option_count = 1;
    info.log_level = VKD3D_SHADER_LOG_WARNING;
    info.source_name = argv[1];

    ret = vkd3d_shader_compile(&info, &out, &messages);
    /* Warnings can come with a successful compile, so the messages are printed before the result
       is looked at. */
    if (messages && *messages) fputs(messages, stderr);
    vkd3d_shader_free_messages(messages);
    free(source);
    if (ret < 0)
    {
        fprintf(stderr, "hlslc: compiling %s (%s, %s) failed: %d\n", argv[1], argv[2], argv[3], ret);
        return 1;
    }

    /* The output is opened only after compiling succeeded, so a shader error leaves an earlier
       header untouched. */
    if (!(f = open_path(argv[4], "wb")))
    {
        fprintf(stderr, "hlslc: cannot write %s\n", argv[4]);
        vkd3d_shader_free_shader_code(&out);
        return 1;
    }
    bytes = out.code;
    fprintf(f, "// Generated at build time from %s (%s, %s).\n#pragma once\n", argv[1], argv[2], argv[3]);
    /* DXBC is made of 32-bit words, hence the alignment to 4 bytes. */
    fprintf(f, "alignas(4) static const unsigned char %s[%u] = {", argv[5], (unsigned)out.size);
    /* A new row starts before bytes 0, 16, 32 and so on; the comma after the last byte is allowed
       in an initialiser. */
    for (i = 0; i < out.size; ++i)
        fprintf(f, "%s0x%02x,", (i % 16) ? "" : "\n    ", bytes[i]);
    fprintf(f, "\n};\n");
    /* The error flag must be read before fclose ends the stream. Closing can fail as well, when
       the buffered rest is written, so both results count. */
    ret = ferror(f);
    if (fclose(f) || ret)
    {
        fprintf(stderr, "hlslc: writing %s failed\n", argv[4]);
        vkd3d_shader_free_shader_code(&out);
        return 1;
    }
    vkd3d_shader_free_shader_code(&out);
    return 0;
}
