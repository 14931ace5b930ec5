// `make standin`: runs the stand-in team server until interrupted.
import { parseArgs } from "node:util";
import { SEED_PASSWORD } from "./state.ts";
import { startStandin } from "./server.ts";

const { values } = parseArgs({
  options: {
    host: { type: "string", default: "127.0.0.1" },
    port: { type: "string", default: "8787" },
    origin: { type: "string", multiple: true, default: [] },
    verbose: { type: "boolean", default: false },
  },
});

const port = Number(values.port);
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`standin: ${values.port} isn't a port number.`);
  process.exit(2);
}

const standin = await startStandin({
  host: values.host,
  port,
  origins: values.origin,
  verbose: values.verbose,
  dueTimer: true,
});

// The first line is read by the test fixtures; keep its shape.
console.log(`Pellmora stand-in server listening on ${standin.url}`);
if (process.stdout.isTTY) {
  console.log(`Seeded people: mira@example.com, tomas@example.com, nelka@example.com`);
  console.log(`Their password: ${SEED_PASSWORD}`);
}

const stop = () => {
  void standin.close().then(() => process.exit(0));
};
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
