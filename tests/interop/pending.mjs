// Parts of the server that have not landed yet. A test that needs one is
// marked todo with the text below: it runs and reports, but does not fail the
// run. Set an entry to false once its part has landed.
export const waitingFor = {
  resources: false,
  notifications: false,
};
