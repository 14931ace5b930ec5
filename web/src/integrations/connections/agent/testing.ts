// Records for the panel's tests.
import type { GrantedConnection } from "../types";

/** A command connection granted everywhere and active, changed by `over`. */
export const granted = (over: Partial<GrantedConnection> = {}): GrantedConnection => ({
  id: "c-lin",
  name: "linear",
  kind: "mcp",
  description: "Our issue tracker",
  template: null,
  transport: "stdio",
  command: "npx",
  args: ["-y", "@acme/linear-mcp@1.2.0"],
  url: "",
  env: [{ key: "LINEAR_KEY" }],
  headers: [],
  enabled: true,
  grants: [],
  uses30d: 0,
  grant: { status: "active", rooms: [] },
  ...over,
});
