// Test fixtures: connections and templates as the server gives them.
import type { Connection, Template } from "./types";

export function makeConnection(over: Partial<Connection> = {}): Connection {
  return {
    id: "c1",
    name: "linear",
    kind: "mcp",
    description: "",
    template: null,
    transport: "stdio",
    command: "npx",
    args: ["-y", "@acme/linear-mcp@1.0.0"],
    url: "",
    env: [],
    headers: [],
    enabled: true,
    grants: [],
    uses30d: 0,
    ...over,
  };
}

export const LINEAR: Template = {
  id: "linear",
  label: "Linear",
  description: "Issues and projects.",
  transport: "stdio",
  command: "npx",
  args: ["-y", "@linear/mcp@2.1.0"],
  env: [
    { key: "LINEAR_API_KEY", label: "API key", placeholder: "lin_api_…" },
    { key: "LINEAR_TEAM", label: "Team", optional: true, format: "team={value}" },
  ],
  headers: [],
  argsHint: "Extra flags, one per line.",
};

export const SENTRY: Template = {
  id: "sentry",
  label: "Sentry",
  description: "Errors.",
  transport: "http",
  url: "https://mcp.sentry.dev/mcp",
  headers: [{ key: "Authorization", label: "Token", format: "Bearer {value}" }],
};

export const GITHUB: Template = {
  id: "github",
  label: "GitHub",
  description: "A personal token.",
  transport: "http",
  url: "https://api.githubcopilot.com/mcp/",
  headers: [{ key: "Authorization", label: "Token", format: "Bearer {value}" }],
};

export const GITHUB_APP: Template = {
  id: "github-app",
  label: "GitHub App",
  description: "The app's tools.",
  transport: "http",
  url: "https://api.githubcopilot.com/mcp/",
};
