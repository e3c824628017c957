package com.corvane.core.util.jni;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotSame;

import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Paths;
import org.junit.jupiter.api.Test;

/**
 * Loading in more than one class loader: each loads its own copy of the library, whose state
 * is its own. (Loading failures are checked in fresh JVMs by tests/loader-checks.sh.)
 */
class NativeLibraryTest {
  /** The classes of qel.jar in a loader of their own, beside the platform classes only. */
  private static ClassLoader freshLoader() throws Exception {
    URL jar = Paths.get(System.getProperty("qel.test.jar")).toUri().toURL();
    return new URLClassLoader(new URL[] {jar}, ClassLoader.getPlatformClassLoader());
  }

  private static Object call(ClassLoader loader, String cls, String method, Object... args)
      throws Exception {
    Class<?> c = Class.forName("com.corvane.core.util.jni." + cls, true, loader);
    for (Method m : c.getMethods()) {
      if (m.getName().equals(method) && m.getParameterCount() == args.length) {
        return m.invoke(null, args);
      }
    }
    throw new NoSuchMethodException(cls + "." + method);
  }

  @Test
  void eachClassLoaderHasItsOwnLibraryAndState() throws Exception {
    String name = NativeSettings.getApplicationName();
    ClassLoader a = freshLoader();
    ClassLoader b = freshLoader();
    call(a, "NativeSettings", "setApplicationName", "loader-a");
    call(b, "NativeSettings", "setApplicationName", "loader-b");

    assertEquals("loader-a", call(a, "NativeSettings", "getApplicationName"));
    assertEquals("loader-b", call(b, "NativeSettings", "getApplicationName"));
    assertEquals(name, NativeSettings.getApplicationName());
    assertNotSame(NativeLibrary.class, Class.forName(NativeLibrary.class.getName(), false, a));
    // The explicit path belongs to this test's loader; the others load private copies of it.
    String explicit = System.getProperty(NativeLibrary.PATH_PROPERTY);
    assertEquals(explicit, NativeLibrary.loadedFrom());
    assertNotEquals(explicit, call(a, "NativeLibrary", "loadedFrom"));
    assertNotEquals(call(a, "NativeLibrary", "loadedFrom"), call(b, "NativeLibrary", "loadedFrom"));
  }
}
