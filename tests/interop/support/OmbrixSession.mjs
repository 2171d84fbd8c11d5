// One ombrix-mcp process driven by the official MCP client SDK over its stdio
// transport, with the test host program behind it on a socket in a fresh
// temporary directory. Collects what the SDK hands back outside of replies:
// notifications and transport errors (a message the SDK rejects lands there).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import {
  ResourceListChangedNotificationSchema,
  ResourceUpdatedNotificationSchema,
} from '@modelcontextprotocol/sdk/types.js';

import { TestHostProcess } from './TestHostProcess.mjs';

/// Only a guard against an answer that never comes: a busy machine can take
/// many times longer than a quiet one.
export const requestOptions = { timeout: 30000 };

function requiredEnvironment(name) {
  const value = process.env[name];
  if (!value) throw new Error(`set ${name} to the path of the program (scripts/test does)`);
  return value;
}

export class OmbrixSession {
  /// Starts the test host with `hostScript`, then ombrix-mcp through the SDK,
  /// and resolves once `client.connect` has initialised the session.
  static async start(hostScript) {
    const serverBinary = requiredEnvironment('OMBRIX_MCP_BINARY');
    const hostBinary = requiredEnvironment('OMBRIX_TEST_HOST_BINARY');
    const directory = mkdtempSync(path.join(tmpdir(), 'ombrix-interop-'));
    const socketPath = path.join(directory, 'host.sock');
    const host = await TestHostProcess.start({ binary: hostBinary, directory, socketPath, script: hostScript });

    const session = new OmbrixSession(directory, host);
    const transport = new StdioClientTransport({
      command: serverBinary,
      env: { OMBRIX_MCP_SOCKET_PATH: socketPath },
      stderr: 'inherit',
    });
    // The SDK hands the negotiated protocol version to transports that take it.
    transport.setProtocolVersion = (version) => {
      session.protocolVersion = version;
    };
    await session.client.connect(transport, requestOptions);
    return session;
  }

  /// The protocol version the server answered to initialize.
  protocolVersion = undefined;
  /// Every notification received, in order: {method, params}.
  notifications = [];
  /// Errors the SDK reported outside of a request's own promise.
  transportErrors = [];

  #notificationWaiters = [];

  constructor(directory, host) {
    this.directory = directory;
    this.host = host;
    // Strict: a request for something the server did not advertise fails.
    this.client = new Client({ name: 'ombrix-interop-test', version: '1.0.0' }, { enforceStrictCapabilities: true });
    this.client.onerror = (error) => this.transportErrors.push(error);
    for (const schema of [ResourceListChangedNotificationSchema, ResourceUpdatedNotificationSchema]) {
      this.client.setNotificationHandler(schema, (notification) => {
        this.notifications.push(notification);
        this.#notificationWaiters = this.#notificationWaiters.filter((waiter) => !waiter());
      });
    }
  }

  /// Resolves with the first notification after the first `start` ones that
  /// `matches`; rejects when none comes within `limitMilliseconds`.
  notificationAfter(start, matches, limitMilliseconds = 30000) {
    return new Promise((resolve, reject) => {
      const check = () => {
        const found = this.notifications.slice(start).find(matches);
        if (found === undefined) return false;
        clearTimeout(timer);
        resolve(found);
        return true;
      };
      const timer = setTimeout(() => {
        this.#notificationWaiters = this.#notificationWaiters.filter((waiter) => waiter !== check);
        reject(new Error(`no matching notification; received ${JSON.stringify(this.notifications.slice(start))}`));
      }, limitMilliseconds);
      if (!check()) this.#notificationWaiters.push(check);
    });
  }

  /// Closes the client (which ends the server) and the host, and removes the directory.
  async close() {
    await this.client.close();
    await this.host.stop();
    rmSync(this.directory, { recursive: true, force: true });
  }
}
