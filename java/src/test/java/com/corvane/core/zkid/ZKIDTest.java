package com.corvane.core.zkid;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.HashSet;
import java.util.Set;
import java.util.UUID;
import org.junit.jupiter.api.Test;

class ZKIDTest {
  @Test
  void identifiersAreUniqueLowercaseTimeBasedTexts() {
    Set<String> seen = new HashSet<>();
    for (int i = 0; i < 2000; i++) {
      String id = ZKID.getOne();
      assertTrue(id.matches("[0-9a-f]{32}"), id);
      assertTrue(seen.add(id), "duplicate " + id);
    }
    for (String id : ZKID.getMany(100000)) {  // few local references at a time
      assertTrue(seen.add(id), "duplicate " + id);
    }
    String id = ZKID.getOne();
    UUID u = UUID.fromString(id.replaceFirst("(.{8})(.{4})(.{4})(.{4})(.{12})", "$1-$2-$3-$4-$5"));
    assertEquals(2, u.variant());
    assertEquals(1, u.version());
  }

  @Test
  void theTextEntryPointRefusesArraysItCannotFill() throws Exception {
    java.lang.reflect.Method fill = ZKID.class.getDeclaredMethod("getOneText", byte[].class);
    fill.setAccessible(true);
    for (byte[] bad : new byte[][] {null, new byte[31]}) {
      java.lang.reflect.InvocationTargetException e = assertThrows(
          java.lang.reflect.InvocationTargetException.class, () -> fill.invoke(null, (Object) bad));
      assertTrue(e.getCause() instanceof NullPointerException
          || e.getCause() instanceof ArrayIndexOutOfBoundsException, e.getCause().toString());
    }
  }

  @Test
  void manyFormsAnswerCountsAsDocumented() {
    assertNull(ZKID.getMany(0));
    assertNull(ZKID.getMany(-1));
    assertEquals(0, ZKID.getManyGID(0).length);
    assertNull(ZKID.getManyGID(-5));
    byte[][] gids = ZKID.getManyGID(3000);
    assertEquals(3000, gids.length);
    Set<String> texts = new HashSet<>();
    for (byte[] g : gids) {
      assertEquals(16, g.length);
      assertTrue(texts.add(ZKID.stringFromGID(g)));
    }
  }

  @Test
  void hugeCountsRaiseOutOfMemoryErrorInsteadOfCrashing() {
    assertThrows(OutOfMemoryError.class, () -> ZKID.getManyGID(Integer.MAX_VALUE));
  }

  @Test
  void gidAndTextRoundTrip() {
    for (int i = 0; i < 100; i++) {
      byte[] gid = ZKID.getOneGID();
      assertEquals(16, gid.length);
      String text = ZKID.stringFromGID(gid);
      assertTrue(ZKID.validateUUID(text));
      assertArrayEquals(gid, ZKID.gidFromString(text));
      assertArrayEquals(gid, ZKID.gidFromString(text.toUpperCase()));
    }
    String text = ZKID.getOne();
    String hyphenated = text.replaceFirst("(.{8})(.{4})(.{4})(.{4})(.{12})", "$1-$2-$3-$4-$5");
    assertTrue(ZKID.validateUUID(hyphenated));
    assertEquals(text, ZKID.stringFromGID(ZKID.gidFromString(hyphenated)));
  }

  @Test
  void validationRejectsEverythingElse() {
    assertFalse(ZKID.validateUUID(null));
    assertFalse(ZKID.validateUUID(""));
    assertFalse(ZKID.validateUUID("0123456789abcdef0123456789abcde"));
    assertFalse(ZKID.validateUUID("0123456789abcdef0123456789abcdeg"));
    assertFalse(ZKID.validateUUID("01234567-89ab-cdef-0123-456789abcdef0"));
    assertFalse(ZKID.validateUUID("0123456789abcdef0123456789abcdef\u00e9"));
    assertNull(ZKID.gidFromString("not an identifier"));
    assertNull(ZKID.gidFromString(null));
  }

  @Test
  void shortOrNullArraysGetTheSafeAnswers() {
    assertFalse(ZKID.validateGID(null));
    assertFalse(ZKID.validateGID(new byte[15]));
    assertTrue(ZKID.validateGID(new byte[16]));
    assertNull(ZKID.stringFromGID(null));
    assertNull(ZKID.stringFromGID(new byte[3]));
    assertEquals("0".repeat(32), ZKID.stringFromGID(new byte[16]));
    assertThrows(IllegalArgumentException.class, () -> ZKID.getHashCode(null));
    assertThrows(IllegalArgumentException.class, () -> ZKID.getHashCode(new byte[15]));
  }

  @Test
  void hashCodesAreNonNegativeAndDependOnlyOnTheFirst16Bytes() {
    byte[] gid = new byte[16];
    for (int i = 0; i < 16; i++) {
      gid[i] = (byte) (0xF0 + i);
    }
    int h = ZKID.getHashCode(gid);
    assertTrue(h >= 0);
    byte[] longer = java.util.Arrays.copyOf(gid, 20);
    longer[18] = 5;
    assertEquals(h, ZKID.getHashCode(longer));
  }

  @Test
  void nilTextGivesAFreshIdentifier() {
    byte[] gid = ZKID.gidFromString("0".repeat(32));
    assertNotNull(gid);
    assertFalse(java.util.Arrays.equals(new byte[16], gid));
  }

  @Test
  void uuidConversionsRoundTrip() {
    String id = ZKID.getOne();
    UUID uuid = ZKID.toUUID(id);
    assertEquals(1, uuid.version());
    assertEquals(2, uuid.variant());
    assertEquals(id, uuid.toString().replace("-", ""));
    assertEquals(uuid, ZKID.toUUID(uuid.toString().toUpperCase()));
    assertEquals(id, ZKID.fromUUID(uuid));
    assertArrayEquals(ZKID.gidFromString(id), ZKID.fromUUIDToGID(uuid));
    assertEquals(uuid, ZKID.toUUID(ZKID.gidFromString(id)));
    UUID random = UUID.randomUUID();
    assertEquals(random, ZKID.toUUID(ZKID.fromUUID(random)));
    assertEquals(random, ZKID.toUUID(ZKID.fromUUIDToGID(random)));
    assertEquals(new UUID(0, 0), ZKID.toUUID("0".repeat(32)));
    for (String bad : new String[] {null, "", "0".repeat(31), "g" + "0".repeat(31),
        "0".repeat(36), "+" + "0".repeat(31), "\u0663" + "0".repeat(31),
        uuid.toString().replace('-', '0').substring(0, 35) + "-"}) {
      assertNull(ZKID.toUUID(bad), bad);
    }
    assertNull(ZKID.toUUID((byte[]) null));
    assertNull(ZKID.toUUID(new byte[15]));
    assertThrows(NullPointerException.class, () -> ZKID.fromUUID(null));
    assertThrows(NullPointerException.class, () -> ZKID.fromUUIDToGID(null));
  }
}
