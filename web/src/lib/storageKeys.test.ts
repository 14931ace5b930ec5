import { VERSION_NOTICE_KEY as NOTICE_OWNER_KEY } from "../auth/versionNotice";
import { setStorageForTests } from "./prefs/storage";
import {
  FIXED_KEYS,
  KEY_FAMILIES,
  VERSION_NOTICE_KEY,
  readStored,
  removeStored,
  workspaceMemoryKey,
  writeStored,
} from "./storageKeys";

const allKeys = [...FIXED_KEYS, ...KEY_FAMILIES.map((k) => k("https://a.example", "w1"))];

afterEach(() => setStorageForTests(null));

describe("the storage-key table", () => {
  it("names every key once, all under pellmora", () => {
    expect(new Set(allKeys).size).toBe(allKeys.length);
    for (const key of allKeys) expect(key).toMatch(/^pellmora[.:]/);
    expect(VERSION_NOTICE_KEY).toBe(NOTICE_OWNER_KEY);
    expect(workspaceMemoryKey("https://a.example", "w1")).toBe(
      "pellmora.workspace.https://a.example|w1",
    );
  });

  it.each(["getItem", "setItem", "removeItem"] as const)(
    "reads every key as no value and ignores writes when %s throws",
    (failing) => {
      const store = { getItem: () => "x", setItem: () => {}, removeItem: () => {} };
      store[failing] = () => {
        throw new DOMException("denied", "SecurityError");
      };
      setStorageForTests(store);
      for (const key of allKeys) {
        expect(() => readStored(key)).not.toThrow();
        expect(() => writeStored(key, "1")).not.toThrow();
        expect(() => removeStored(key)).not.toThrow();
      }
      if (failing === "getItem") expect(readStored(allKeys[0]!)).toBeNull();
      if (failing === "setItem") expect(writeStored(allKeys[0]!, "1")).toBe(false);
    },
  );

  it("reads and writes every key when storage works", () => {
    for (const key of allKeys) {
      expect(writeStored(key, "v")).toBe(true);
      expect(readStored(key)).toBe("v");
      removeStored(key);
    }
  });
});
